#include "view/web_engine_start.h"

#include <QCoreApplication>
#include <QOpenGLContext>

// Exported by QtGui (its private headers declare it): how QtWebEngine's own start-up sets this context.
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace zarvo {

void prepareWebEngine()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

}  // namespace zarvo
