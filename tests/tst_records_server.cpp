#include "records/record_store.h"
#include "records/records_exchange.h"
#include "records/records_sync.h"
#include "tests/support/test_files.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The exchange with a plant's records server, against a private PostgreSQL
// server that a CTest fixture starts (scripts/test_postgres): kvctl records
// sync in separate processes, the background worker through a server
// restart, out-of-order commits, and the refusals that leave events
// waiting. Each case has a database of its own on that server.
class tst_RecordsServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addresses_data();
    void addresses();
    void kvctlExchanges_data();
    void kvctlExchanges();
    void twoProcessesAtOnce();
    void workerThroughServerRestart();
    void outOfOrderCommitsArePulled();
    void certificateNumbers();
    void certificateNumbersFromTwoProcessesAtOnce();

private:
    QString url(const QString& database, const QString& user = QStringLiteral("kvtest"),
                const QString& password = QString()) const
    {
        return QStringLiteral("postgresql://%1:%2@/%3?host=%4&port=%5")
            .arg(user, password.isNull() ? m_pg.value("password") : password, database, m_pg.value("socket"),
                 m_pg.value("port"));
    }
    // A new, empty database owned by the test role.
    void makeDatabase(const QString& name);
    // The first value of a query as the superuser in the database.
    QVariant adminValue(const QString& database, const QString& sql);
    // 0 before the tables are made.
    int eventsOnServer(const QString& database)
    {
        if (!adminValue(database, QStringLiteral("SELECT to_regclass('record_events') IS NOT NULL")).toBool())
            return 0;
        return adminValue(database, QStringLiteral("SELECT count(*) FROM record_events")).toInt();
    }
    static QList<RecordEvent> addEvents(RecordStore& store, int count, const QString& tag,
                                        const QString& station);
    // kvctl with the test's home and data folders and no server but the
    // one given; the exit status, its messages in *errors.
    int kvctl(const QStringList& arguments, const QString& home, QString* errors = nullptr,
              const QStringList& environment = {});
    void server(const QString& command);

    QHash<QString, QString> m_pg;
    QTemporaryDir m_dir;
};

void tst_RecordsServer::initTestCase()
{
    const QStringList lines = fileLines(qEnvironmentVariable("KV_TEST_POSTGRES_STATE"));
    for (const QString& line : lines)
        m_pg.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    if (m_pg.isEmpty() || m_pg.contains("unavailable")) {
        const QString why = QStringLiteral("PostgreSQL tests skipped: no private server (%1)")
                                .arg(m_pg.value("unavailable", QStringLiteral("the postgres_start fixture "
                                                                              "did not run")));
        if (qEnvironmentVariableIsSet("KV_REQUIRE_POSTGRES"))
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    QVERIFY(m_dir.isValid());
}

void tst_RecordsServer::makeDatabase(const QString& name)
{
    const QString sql =
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE); CREATE DATABASE %1 OWNER kvtest").arg(name);
    for (const QString& statement : sql.split(u';'))
        adminValue(QStringLiteral("postgres"), statement);
}

QVariant tst_RecordsServer::adminValue(const QString& database, const QString& sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        db.setHostName(m_pg.value("socket"));
        db.setPort(m_pg.value("port").toInt());
        db.setUserName(m_pg.value("admin"));
        db.setPassword(m_pg.value("admin_password"));
        db.setDatabaseName(database);
        if (!db.open())
            qFatal("admin connection: %s", qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SET client_min_messages = warning")) || !query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        if (query.next())
            value = query.value(0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return value;
}

QList<RecordEvent> tst_RecordsServer::addEvents(RecordStore& store, int count, const QString& tag,
                                                const QString& station)
{
    QList<RecordEvent> events;
    const QUuid session = QUuid::createUuid();
    for (int i = 0; i < count; ++i) {
        RecordEvent e;
        e.id = i == 0 ? session : QUuid::createUuid();
        e.time = QDateTime::currentDateTime().addMSecs(i).toOffsetFromUtc(5400);
        e.tag = tag;
        e.station = station;
        e.user = QStringLiteral("ann");
        e.program = QStringLiteral("kvctl");
        e.version = QStringLiteral("0.1");
        e.port = QStringLiteral("/dev/ttyUSB0");
        e.model = QStringLiteral("KV4820");
        e.firmware = 0x0102;
        e.session = i == 0 ? QUuid() : session;
        e.kind = QLatin1StringView(i == 0 ? RecordEvent::SessionStart : RecordEvent::SettingsRead);
        e.data =
            QJsonObject{{"asFound", i == 1},
                        {"settings", QJsonObject{{"scaleLow", QJsonObject{{"value", 10.5}, {"unit", "°C"}}}}},
                        {"n", i}};
        if (!store.append(e))
            qFatal("append failed");
        events.append(e);
    }
    return events;
}

int tst_RecordsServer::kvctl(const QStringList& arguments, const QString& home, QString* errors,
                             const QStringList& environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KV_RECORDS_SERVER"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    for (const QString& setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KVCTL_PATH), arguments);
    if (!process.waitForFinished(60000))
        qFatal("kvctl did not finish");
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void tst_RecordsServer::server(const QString& command)
{
    QCOMPARE(QProcess::execute(qEnvironmentVariable("KV_TEST_POSTGRES"),
                               {command, qEnvironmentVariable("KV_TEST_POSTGRES_STATE")}),
             0);
}

void tst_RecordsServer::addresses_data()
{
    QTest::addColumn<QString>("url");
    // A valid address: "user|password|host|port|database"; empty when refused.
    QTest::addColumn<QString>("parts");
    // A valid address as shown; a refused one: a part of the reason.
    QTest::addColumn<QString>("said");
    auto row = [](const char* name, const char* url, const char* parts, const char* said) {
        QTest::newRow(name) << QString::fromUtf8(url) << QString::fromUtf8(parts) << QString::fromUtf8(said);
    };
    row("all parts, encoded", "postgresql://ann%20b:s%40cret@db.plant:6543/rec%2Fords",
        "ann b|s@cret|db.plant|6543|rec/ords", "postgresql://ann%20b@db.plant:6543/rec%2Fords");
    row("socket folder", "postgres://kv@/rec?host=%2Frun%2Fpostgresql&port=5433",
        "kv||/run/postgresql|5433|rec", "postgresql://kv@:5433/rec?host=/run/postgresql");
    row("IPv6, password in the query", "postgresql://[::1]/d?user=u&password=p%26q&sslmode=require",
        "u|p&q|::1|5432|d", "postgresql://u@[::1]/d?sslmode=require");
    row("an unencoded @ in the password", "postgresql://u:p@ss@h/d", "u|p@ss|h|5432|d", "postgresql://u@h/d");
    row("other scheme", "http://u:secret9@h/d", "", "postgresql://");
    row("port out of range", "postgresql://u:secret9@h:65536/d", "", "port must be a number from 1 to 65535");
    row("an unencoded / in the password", "postgresql://u:secret9/x@h/d", "", "%2F for /");
    row("port with a sign", "postgresql://h/d?port=+5432", "", "not \"+5432\"");
    row("bad escape", "postgresql://u:secret9%4@h/d", "", "% not followed by two hex digits");
    row("unknown parameter", "postgresql://h/d?connect_timeout=1", "",
        "unknown parameter \"connect_timeout\"");
    row("host twice", "postgresql://h/d?host=/tmp", "", "host is given twice");
    row("several hosts", "postgresql://h1,h2/d", "", "several hosts");
    row("sslmode", "postgresql://h/d?sslmode=maybe", "", "sslmode must be one of");
}

void tst_RecordsServer::addresses()
{
    QFETCH(QString, url);
    QFETCH(QString, parts);
    QFETCH(QString, said);
    QString error;
    const std::optional<RecordsServerAddress> address = RecordsServerAddress::parse(url, &error);
    if (parts.isEmpty()) {
        QVERIFY(!address);
        QVERIFY2(error.contains(said), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("secret9")));
        return;
    }
    QVERIFY2(address, qPrintable(error));
    const QStringList expected = parts.split(u'|');
    QCOMPARE((QStringList{address->user, address->password, address->host, QString::number(address->port),
                          address->database}),
             expected);
    QCOMPARE(address->displayText(), said);
    // What is shown reads back as the same server.
    RecordsServerAddress shown = *RecordsServerAddress::parse(address->displayText(), &error);
    shown.password = address->password;
    QCOMPARE(shown, *address);
}

void tst_RecordsServer::kvctlExchanges_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("waitingAfter");
    QTest::addColumn<int>("onServerAfter");
    const QStringList sync = {"records", "sync"};
    const QStringList identify = {"identify", "--port", "/nonexistent/ttyKV"};
    QTest::newRow("sends and fetches") << "" << sync << 0 << "" << 0 << 3;
    QTest::newRow("password from ~/.pgpass") << "pgpass" << sync << 0 << "" << 0 << 3;
    QTest::newRow("tables from the README's SQL") << "readme" << sync << 0 << "" << 0 << 3;
    QTest::newRow("an event the server refuses") << "nul" << sync << 1 << "refused" << 1 << 4;
    QTest::newRow("no server") << "none" << sync << 2 << "no records server" << 3 << 0;
    QTest::newRow("bad address in the environment")
        << "badenv" << sync << 2 << "KV_RECORDS_SERVER: " << 3 << 0;
    QTest::newRow("wrong password") << "password" << sync << 3 << "refused the login" << 3 << 0;
    QTest::newRow("nothing at the address") << "away" << sync << 3 << "Cannot reach" << 3 << 0;
    QTest::newRow("tables of a newer version") << "newer" << sync << 3 << "version 2" << 3 << 0;
    QTest::newRow("no right to make the tables") << "nocreate" << sync << 3 << "may not make them" << 3 << -1;
    // A command that records sends what waits before it exits, whatever
    // its own outcome (here a port that does not exist).
    QTest::newRow("identify sends before it exits") << "" << identify << 3 << "" << 0 << 3;
    QTest::newRow("identify with the server away")
        << "away" << identify << 3 << "3 device record(s) wait" << 3 << 0;
    // Takes the connection and never answers: kvctl leaves after 5 s.
    QTest::newRow("identify with a silent server")
        << "silent" << identify << 3 << "did not answer within 5 s" << 3 << 0;
}

// kvctl records sync and the push at the end of a command, in a process of
// their own, with every outcome the exit status tells apart.
void tst_RecordsServer::kvctlExchanges()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(int, waitingAfter);
    QFETCH(int, onServerAfter);
    const QString database =
        QStringLiteral("exchange_%1")
            .arg(QTest::currentDataTag())
            .toLower()
            .replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
    makeDatabase(database);
    const QString home = m_dir.filePath(database);
    QString address = url(database);
    QStringList environment;
    int silent = -1;

    // Another station's events, already on the server.
    if (setup == QLatin1String("readme") || setup == QLatin1String("nocreate")) {
        // A role that owns nothing and may not make tables in the database.
        adminValue(database,
                   QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(database, m_pg.value("admin")));
        adminValue(database,
                   QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                                  "'kvstation') THEN CREATE ROLE kvstation LOGIN PASSWORD 'st'; END IF; "
                                  "END $$"));
        address = url(database, QStringLiteral("kvstation"), QStringLiteral("st"));
    }
    if (setup == QLatin1String("readme")) {
        const QString readme = QString::fromUtf8(readAll(QStringLiteral(KV_README_PATH)));
        const QString fence = QStringLiteral("```");
        const qsizetype start =
            readme.indexOf(fence + QStringLiteral("sql\n-- connected to the records database"));
        QVERIFY(start > 0);
        const qsizetype body = start + fence.size() + 4;
        adminValue(database, readme.mid(body, readme.indexOf(fence, body) - body));
    }
    if (setup != QLatin1String("nocreate")) {
        RecordStore other(m_dir.filePath(database + QStringLiteral("-other.sqlite")));
        QVERIFY(other.open());
        addEvents(other, 2, QStringLiteral("TT-2"), QStringLiteral("station-2"));
        RecordsServer server(*RecordsServerAddress::parse(address, nullptr));
        RecordsExchange exchange(&other, &server);
        const RecordsExchange::Result pushed = exchange.push(QDeadlineTimer(20000));
        QVERIFY2(pushed.problem.ok(), qPrintable(pushed.problem.message));
    }
    if (setup == QLatin1String("newer"))
        adminValue(database, QStringLiteral("UPDATE record_schema SET version = 2"));

    RecordStore store(home + QStringLiteral("/data/kvconf/records.sqlite"));
    QVERIFY(store.open());
    const QList<RecordEvent> mine = addEvents(store, 3, QStringLiteral("TT-1"), QStringLiteral("station-1"));
    if (setup == QLatin1String("nul")) {
        // jsonb holds no NUL character: the server refuses this one event,
        // sent between two good ones.
        RecordEvent bad = mine.at(1);
        bad.id = QUuid::createUuid();
        bad.data.insert(QStringLiteral("note"), QStringLiteral("a%1b").arg(QChar(0)));
        QVERIFY(store.append(bad));
        addEvents(store, 1, QStringLiteral("TT-1"), QStringLiteral("station-1"));
    } else if (setup == QLatin1String("pgpass")) {
        QVERIFY(QDir().mkpath(home));
        QVERIFY(
            writeAll(home + QStringLiteral("/.pgpass"),
                     QStringLiteral("*:*:%1:kvtest:%2\n").arg(database, m_pg.value("password")).toUtf8()));
        QVERIFY(
            QFile::setPermissions(home + QStringLiteral("/.pgpass"), QFile::ReadOwner | QFile::WriteOwner));
        address = QStringLiteral("postgresql://kvtest@/%1?host=%2&port=%3")
                      .arg(database, m_pg.value("socket"), m_pg.value("port"));
    } else if (setup == QLatin1String("password")) {
        address = url(database, QStringLiteral("kvtest"), QStringLiteral("wrong"));
    } else if (setup == QLatin1String("away")) {
        address = QStringLiteral("postgresql://kvtest:x@/%1?host=%2").arg(database, m_dir.path());
    } else if (setup == QLatin1String("silent")) {
        address = QStringLiteral("postgresql://kvtest:x@/%1?host=%2").arg(database, m_dir.path());
        silent = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un name{};
        name.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral(".s.PGSQL.5432")));
        std::memcpy(name.sun_path, path.constData(), size_t(path.size()));
        QVERIFY(bind(silent, reinterpret_cast<sockaddr*>(&name), sizeof name) == 0);
        QVERIFY(listen(silent, 8) == 0);
    } else if (setup == QLatin1String("badenv")) {
        environment << QStringLiteral("KV_RECORDS_SERVER=postgresql://h:0/d");
    }

    const auto closeSilent = qScopeGuard([&] {
        if (silent >= 0) {
            ::close(silent);
            QFile::remove(m_dir.filePath(QStringLiteral(".s.PGSQL.5432")));
        }
    });
    QStringList arguments = command;
    if (setup != QLatin1String("none") && setup != QLatin1String("badenv"))
        arguments << QStringLiteral("--records-server") << address;
    QString errors;
    QCOMPARE(kvctl(arguments, home, &errors, environment), exitCode);
    QVERIFY2(errors.contains(said), qPrintable(errors));
    QVERIFY(!errors.contains(m_pg.value("password")));
    QCOMPARE(store.waitingCount(), waitingAfter);
    if (onServerAfter >= 0)
        QCOMPARE(adminValue(database, QStringLiteral("SELECT count(*) FROM record_events WHERE station = "
                                                     "'station-1'"))
                     .toInt(),
                 onServerAfter);
    if (command == QStringList{"records", "sync"} && exitCode <= 1)
        QCOMPARE(store.historySize(QStringLiteral("TT-2")), 2);
    if (setup == QLatin1String("readme")) {
        // The rights the README grants cover the certificate numbers too.
        const RecordsServerAddress station = *RecordsServerAddress::parse(address, nullptr);
        for (const int expected : {1, 2})
            QCOMPARE(RecordsServer::takeCertificateNumber(station, 2025, QDeadlineTimer(10000), nullptr),
                     std::optional<int>(expected));
    }
}

// Two stations, each a kvctl process with a file of its own, sending into
// one server at once (the first to arrive makes the tables, the other
// waits for them): afterwards the server holds every event once and each
// file, after one more sync, every event of both, field for field.
void tst_RecordsServer::twoProcessesAtOnce()
{
    constexpr int perStation = 1500;
    makeDatabase(QStringLiteral("two_at_once"));
    const QString address = url(QStringLiteral("two_at_once"));
    QList<QList<RecordEvent>> made;
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
        RecordStore store(m_dir.filePath(name + QStringLiteral("/data/kvconf/records.sqlite")));
        QVERIFY(store.open());
        made.append(addEvents(store, perStation, QStringLiteral("TT-") + name.toUpper(),
                              QStringLiteral("station-") + name));
    }
    auto syncBoth = [&] {
        std::array<QProcess, 2> processes;
        for (int i = 0; i < 2; ++i) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(i == 0 ? "a/data" : "b/data"));
            processes[i].setProcessEnvironment(env);
            processes[i].start(QStringLiteral(KVCTL_PATH), {"records", "sync", "--records-server", address});
        }
        for (QProcess& p : processes) {
            QVERIFY(p.waitForFinished(60000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
    };
    syncBoth();
    if (QTest::currentTestFailed())
        return;
    syncBoth();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(adminValue(QStringLiteral("two_at_once"),
                        QStringLiteral("SELECT count(DISTINCT id) FROM record_events"))
                 .toInt(),
             2 * perStation);
    QCOMPARE(adminValue(QStringLiteral("two_at_once"), QStringLiteral("SELECT count(*) FROM record_events"))
                 .toInt(),
             2 * perStation);
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
        RecordStore store(m_dir.filePath(name + QStringLiteral("/data/kvconf/records.sqlite")));
        QVERIFY(store.open());
        QCOMPARE(store.waitingCount(), 0);
        QCOMPARE(store.historySize(QStringLiteral("TT-A")), perStation);
        QCOMPARE(store.historySize(QStringLiteral("TT-B")), perStation);
        // Through the server and back, every field as it was made.
        for (const QList<RecordEvent>& events : made) {
            for (const RecordEvent& e : {events.first(), events.at(1), events.last()}) {
                const std::optional<RecordEvent> kept = store.event(e.id);
                QVERIFY(kept);
                QCOMPARE(*kept, e);
                QCOMPARE(kept->time.offsetFromUtc(), 5400);
            }
        }
    }
}

// The window's worker while the server goes away mid-run and comes back:
// the events recorded meanwhile wait, the status says why, and afterwards
// every event is on the server exactly once and nothing waits.
void tst_RecordsServer::workerThroughServerRestart()
{
    makeDatabase(QStringLiteral("restart"));
    const QString path = m_dir.filePath(QStringLiteral("restart.sqlite"));
    RecordStore store(path);
    QVERIFY(store.open());
    addEvents(store, 2000, QStringLiteral("TT-R"), QStringLiteral("station-r"));

    RecordsSync::Options options;
    options.databasePath = path;
    options.serverUrl = url(QStringLiteral("restart"));
    options.intervalMs = 200;
    options.batchSize = 50;
    RecordsSync sync(options);
    QSignalSpy statuses(&sync, &RecordsSync::statusChanged);
    sync.start();
    QTRY_VERIFY_WITH_TIMEOUT(eventsOnServer(QStringLiteral("restart")) > 0, 20000);
    // Most likely mid-push: the server goes away as its machine would.
    server(QStringLiteral("pause"));
    addEvents(store, 20, QStringLiteral("TT-R2"), QStringLiteral("station-r"));
    sync.poke();
    QTRY_VERIFY_WITH_TIMEOUT(sync.status().failure == RecordsFailure::Unreachable, 20000);
    QVERIFY(sync.status().waiting >= 20);
    QVERIFY2(sync.status().lastError.contains(QStringLiteral("Cannot reach the records server")),
             qPrintable(sync.status().lastError));
    QVERIFY(!sync.status().lastError.contains(m_pg.value("password")));
    QVERIFY(!statuses.isEmpty());

    server(QStringLiteral("resume"));
    QTRY_VERIFY_WITH_TIMEOUT(sync.status().waiting == 0 && sync.status().failure == RecordsFailure::None,
                             30000);
    QVERIFY(sync.status().lastExchange.isValid());
    QVERIFY(sync.status().lastError.isEmpty());
    QVERIFY(sync.stop());
    QCOMPARE(store.waitingCount(), 0);
    QCOMPARE(eventsOnServer(QStringLiteral("restart")), 2020);
}

// A transaction that took its sequence numbers first but commits after a
// later one: a pull in between must not move past it. And events sent
// twice are kept once.
void tst_RecordsServer::outOfOrderCommitsArePulled()
{
    makeDatabase(QStringLiteral("out_of_order"));
    const RecordsServerAddress address =
        *RecordsServerAddress::parse(url(QStringLiteral("out_of_order")), nullptr);
    RecordStore store(m_dir.filePath(QStringLiteral("out_of_order.sqlite")));
    QVERIFY(store.open());
    RecordsServer server(address);
    QVERIFY(server.connect().ok());
    RecordsExchange exchange(&store, &server);

    const QString insert = QStringLiteral(
        "INSERT INTO record_events (id, time, utc, tag, station, user_name, program, version, port, model, "
        "firmware, kind, data) VALUES ('%1', '2025-01-01T10:00:00.000+01:00', '2025-01-01T09:00:00Z', "
        "'TT-O', "
        "'%2', 'ann', 'kvconf', '0.1', '/dev/ttyS0', 'KV4620', 0, 'command', '{}')");
    const QUuid early = QUuid::createUuid();
    const QUuid late = QUuid::createUuid();
    {
        std::array<QSqlDatabase, 2> stations;
        for (int i = 0; i < 2; ++i) {
            stations[i] =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("station%1").arg(i));
            stations[i].setHostName(address.host);
            stations[i].setPort(address.port);
            stations[i].setUserName(address.user);
            stations[i].setPassword(address.password);
            stations[i].setDatabaseName(address.database);
            QVERIFY2(stations[i].open(), qPrintable(stations[i].lastError().text()));
        }
        QSqlQuery first(stations[0]);
        QSqlQuery second(stations[1]);
        QVERIFY(first.exec(QStringLiteral("BEGIN")));
        QVERIFY(first.exec(insert.arg(early.toString(QUuid::WithoutBraces), QStringLiteral("first"))));
        QVERIFY(second.exec(QStringLiteral("BEGIN")));
        QVERIFY(second.exec(insert.arg(late.toString(QUuid::WithoutBraces), QStringLiteral("second"))));
        QVERIFY(second.exec(QStringLiteral("COMMIT")));

        QVERIFY(exchange.pull(QDeadlineTimer(10000)).problem.ok());
        QVERIFY(first.exec(QStringLiteral("COMMIT")));
        QVERIFY(exchange.pull(QDeadlineTimer(10000)).problem.ok());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("station0"));
    QSqlDatabase::removeDatabase(QStringLiteral("station1"));
    QVERIFY(store.event(early));
    QVERIFY(store.event(late));
    QCOMPARE(store.historySize(QStringLiteral("TT-O")), 2);
    // Kept for this server: a new exchange resumes after them.
    QVERIFY(!store.syncValue(RecordsExchange::cursorKey(server.instance())).isEmpty());
    QCOMPARE(RecordsExchange(&store, &server).pull(QDeadlineTimer(10000)).pulled, 0);

    // A batch whose commit was not confirmed goes again: passed over.
    const std::optional<RecordEvent> again = store.event(early);
    int added = -1;
    QVERIFY(server.push({*again, *again}, &added).ok());
    QCOMPARE(added, 0);
}

// The plant's series of certificate numbers: per year, from 1, never twice.
void tst_RecordsServer::certificateNumbers()
{
    makeDatabase(QStringLiteral("numbers"));
    const RecordsServerAddress address =
        *RecordsServerAddress::parse(url(QStringLiteral("numbers")), nullptr);
    QString error;
    QCOMPARE(RecordsServer::takeCertificateNumber(address, 2025, QDeadlineTimer(10000), &error),
             std::optional<int>(1));
    RecordsServer server(address);
    QVERIFY(server.connect().ok());
    RecordsProblem problem;
    QCOMPARE(server.nextCertificateNumber(2025, &problem), std::optional<int>(2));
    QCOMPARE(server.nextCertificateNumber(2026, &problem), std::optional<int>(1));
    QVERIFY(problem.ok());
    RecordsServerAddress away = address;
    away.host = m_dir.path();
    QVERIFY(!RecordsServer::takeCertificateNumber(away, 2025, QDeadlineTimer(5000), &error));
    QVERIFY2(error.contains(QStringLiteral("Cannot reach")), qPrintable(error));
}

namespace {

// A child of the test that takes numbers from the server and prints them.
const char* const TakeNumbers = "--take-numbers";
constexpr int NumbersPerChild = 25;
constexpr int NumberYear = 2031;

} // namespace

// Two processes taking numbers from one server at the same time: each
// number once, none skipped.
void tst_RecordsServer::certificateNumbersFromTwoProcessesAtOnce()
{
    makeDatabase(QStringLiteral("numbers_at_once"));
    // The tables first, so that the children race for numbers, not for
    // making them.
    QString error;
    const RecordsServerAddress address =
        *RecordsServerAddress::parse(url(QStringLiteral("numbers_at_once")), nullptr);
    QCOMPARE(RecordsServer::takeCertificateNumber(address, NumberYear - 1, QDeadlineTimer(10000), &error),
             std::optional<int>(1));
    QProcess children[2];
    for (QProcess& child : children)
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1StringView(TakeNumbers), url(QStringLiteral("numbers_at_once"))});
    QList<int> numbers;
    for (QProcess& child : children) {
        QVERIFY(child.waitForFinished(30000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (!line.isEmpty())
                numbers.append(line.toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    QList<int> expected;
    for (int n = 1; n <= 2 * NumbersPerChild; ++n)
        expected.append(n);
    QCOMPARE(numbers, expected);
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], TakeNumbers) == 0) {
        const std::optional<RecordsServerAddress> address =
            RecordsServerAddress::parse(QString::fromLocal8Bit(argv[2]), nullptr);
        for (int i = 0; address && i < NumbersPerChild; ++i) {
            QString error;
            const std::optional<int> number =
                RecordsServer::takeCertificateNumber(*address, NumberYear, QDeadlineTimer(10000), &error);
            if (!number) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            std::printf("%d\n", *number);
        }
        return address ? 0 : 1;
    }
    tst_RecordsServer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_records_server.moc"
