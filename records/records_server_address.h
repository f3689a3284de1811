#pragma once

#include <QString>

#include <optional>

// Where a plant's records server is, from a libpq-style URL:
//
//   postgresql://user:password@host:port/database
//   postgresql://user@/database?host=/run/postgresql     (a socket folder)
//
// "postgres://" is taken as well. Every part is optional; what is left out
// is libpq's default (the login name, the default socket folder, 5432, a
// database named as the user). Parts are percent-decoded. The query takes
// host, port, user, password, dbname and sslmode, each at most once; a part
// given both in the URL's body and its query is refused, as is anything
// else: a mistyped address is said, not half-used.
//
// Without a password, libpq looks in ~/.pgpass (or PGPASSFILE).
struct RecordsServerAddress
{
    static constexpr int DefaultPort = 5432;

    QString user;
    QString password;
    // A host name, an IP address, or an absolute socket folder; empty: the
    // default socket folder.
    QString host;
    int port = DefaultPort;
    QString database;
    QString sslMode;

    // nullopt, with the reason in *error, for an address it cannot use.
    // The reason never repeats the password.
    static std::optional<RecordsServerAddress> parse(const QString& url, QString* error);

    // The address for messages and the window: the URL without the
    // password, which is never shown.
    QString displayText() const;

    bool isSocketFolder() const { return host.startsWith(u'/'); }

    bool operator==(const RecordsServerAddress&) const = default;
};
