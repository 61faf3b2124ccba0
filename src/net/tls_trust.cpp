#include "tls_trust.h"

#include "core/deployment_settings.h"
#include "core/log.h"

#include <QSslCertificate>

#include <optional>

namespace zarvo {

namespace {

QSslConfiguration configurationTrusting(const QString &extraCaFile)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (extraCaFile.isEmpty())
        return configuration;
    const QList<QSslCertificate> extra =
        QSslCertificate::fromPath(extraCaFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (extra.isEmpty()) {
        zarvoPrint(QStringLiteral("extraCaFile: no certificate could be read from"), extraCaFile);
        return configuration;
    }
    // Setting CAs explicitly turns off the on-demand loading of the system's roots, so they go in too.
    configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    return configuration;
}

}  // namespace

QSslConfiguration trustedTlsConfiguration()
{
    static QString cachedFor;
    static std::optional<QSslConfiguration> cached;
    const QString extraCaFile = DeploymentSettings::instance().extraCaFile();
    if (!cached || cachedFor != extraCaFile) {
        cached = configurationTrusting(extraCaFile);
        cachedFor = extraCaFile;
    }
    return *cached;
}

}  // namespace zarvo
