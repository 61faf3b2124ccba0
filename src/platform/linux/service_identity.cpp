#include "service_identity.h"

#include <unistd.h>

namespace zarvo {

bool runsAsSystemService()
{
    if (qEnvironmentVariable(kServiceManagerVariable) == QLatin1String("1"))
        return true;
    return geteuid() == 0 && !qEnvironmentVariableIsEmpty("INVOCATION_ID");
}

QProcessEnvironment environmentForChildren()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QString::fromLatin1(kServiceManagerVariable));
    environment.remove(QStringLiteral("INVOCATION_ID"));
    return environment;
}

}  // namespace zarvo
