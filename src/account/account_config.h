#pragma once

#include <QString>
#include <QUrl>

// Where sign-in talks to: the OAuth client, Google's authorization endpoint, the maker's backend
// and the line in the callback page's footer. The program uses the build settings; tests pass
// their own fake endpoints.
struct AccountConfig {
    QString clientId;
    QUrl authorizationUrl;
    QString webOrigin;
    QString organisationLine;

    static AccountConfig fromBuild();

    QUrl tokenUrl() const { return endpoint(QStringLiteral("/api/google_token")); }
    QUrl loginUrl() const { return endpoint(QStringLiteral("/api/google_login")); }
    QUrl profileUrl() const { return endpoint(QStringLiteral("/api/profile")); }

private:
    QUrl endpoint(const QString &path) const;
};

// What sign-in says when the addresses of a build fail isTrustedEndpoint.
QString untrustedEndpointText();

// Secrets travel only over https, or over plain http to a loopback address of this machine.
bool isTrustedEndpoint(const QUrl &url);
