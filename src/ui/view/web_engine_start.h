#pragma once

namespace zarvo {

// Makes ready what QtWebEngine needs before its first page: a GL context shared with the application.
// The window's scene is drawn in software, so none exists from the start (Mesa would cost 50 MB for
// nothing); it is made the first time a page opens and kept, since the web engine goes on using it.
void prepareWebEngine();

}  // namespace zarvo
