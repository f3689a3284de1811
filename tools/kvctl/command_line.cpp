#include "tools/kvctl/command_line.h"

#include "records/record_event.h"
#include "records/records_server_address.h"

#include <QCommandLineParser>

#include <array>

namespace {

using Command = Invocation::Command;

struct CommandInfo
{
    Command command;
    const char* name;
};

constexpr std::array<CommandInfo, 10> kCommands = {{
    {Command::Ports, "ports"},
    {Command::Identify, "identify"},
    {Command::Live, "live"},
    {Command::Read, "read"},
    {Command::Write, "write"},
    {Command::RecordsSync, "records sync"},
    {Command::RecordsExport, "records export"},
    {Command::History, "history"},
    {Command::Report, "report"},
    {Command::Commission, "commission"},
}};

constexpr int kMaxCount = 1000000000;
constexpr int kMaxIntervalMs = 3600000;
constexpr int kMinTimeoutMs = 10;
constexpr int kMaxTimeoutMs = 60000;

std::optional<Command> commandNamed(const QString& name)
{
    for (const CommandInfo& info : kCommands) {
        if (name == QLatin1StringView(info.name))
            return info.command;
    }
    return std::nullopt;
}

// Whole numbers within [min, max] only.
std::optional<int> boundedNumber(const QString& text, int min, int max)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<TDeviceModel> modelNamed(const QString& name)
{
    const QString upper = name.toUpper();
    if (upper == QLatin1StringView("KV4620"))
        return dmKV4620;
    if (upper == QLatin1StringView("KV4820"))
        return dmKV4820;
    return std::nullopt;
}

const char* const kOverview = "Usage: kvctl <command> [options]\n"
                              "\n"
                              "Batch work with KV4620 and KV4820 (Ex) transmitters on serial ports, on the\n"
                              "same core as the kvconf window: the same port list, link, firmware check,\n"
                              "settings rules and settings files.\n"
                              "\n"
                              "Commands:\n"
                              "  ports      list the serial ports the configurator offers\n"
                              "  identify   identify transmitters and check their firmware\n"
                              "  live       show or log the live values of one transmitter\n"
                              "  read       read a transmitter's settings into a settings file\n"
                              "  write      write a settings file into transmitters and verify it\n"
                              "  history    show what was done to a transmitter, by its tag\n"
                              "  report     write a tag's certificate as a PDF file\n"
                              "  commission identify, write, verify and certify transmitters from a plan\n"
                              "  records sync\n"
                              "             send the device records to the plant's server and fetch\n"
                              "             the other stations' records\n"
                              "  records export\n"
                              "             write a tag's history as a JSON file\n"
                              "\n"
                              "kvctl <command> --help tells more. --version shows the version.\n"
                              "\n"
                              "Exit status: 0 everything done and verified; 1 a transmitter failed, refused\n"
                              "or did not verify; 2 bad usage or a bad file; 3 a port could not be used\n"
                              "(3 wins over 1 when ports end differently). Messages go to standard error\n"
                              "and name the port and the reason; progress is shown there on a terminal.\n";

const char* const kPortsHelp = "Usage: kvctl ports\n"
                               "\n"
                               "Lists the serial ports the configurator offers, one path a line: the\n"
                               "serial devices the kernel knows that can be opened now, then the paths\n"
                               "in KV_EXTRA_PORTS (colon-separated) that can. Ports left out because\n"
                               "you may not open them are named on standard error, with the group to\n"
                               "join.\n";

const char* const kIdentifyHelp =
    "Usage: kvctl identify --port PATH [--tag TAG] [--port PATH [--tag TAG] ...]\n"
    "                      [--timeout MS]\n"
    "\n"
    "Identifies each transmitter and checks its firmware as the configurator does,\n"
    "the ports in parallel. One line a port: the firmware version, whether this\n"
    "configurator supports it, the sensor range and the output kind.\n"
    "\n"
    "The model, KV4620 or KV4820, cannot be read from a transmitter: read takes\n"
    "it from --model, write from --model or the settings file.\n"
    "\n"
    "Options:\n"
    "  --port PATH    a serial port; may be given several times\n"
    "  --tag TAG      the plant's tag of the transmitter on the port given in the\n"
    "                 same place (the first --tag for the first --port): what is\n"
    "                 done is kept in the device records under it\n"
    "  --timeout MS   answer time-out of each of the link's 5 tries (default 1000)\n"
    "  --records-server URL\n"
    "                 the plant's records server for what waits\n"
    "  -h, --help     show this text\n";

const char* const kLiveHelp =
    "Usage: kvctl live --port PATH [--count N] [--interval MS] [--csv FILE | --json]\n"
    "\n"
    "Polls the live block of one transmitter and prints a row a block: the\n"
    "measured value, the analog output, the input resistance, the input mode, the\n"
    "wiring, the error and the status flags, with their units. Ctrl+C ends it;\n"
    "a file being written is complete up to its last row.\n"
    "\n"
    "Options:\n"
    "  --port PATH    the serial port\n"
    "  --count N      stop after N rows (default: until Ctrl+C)\n"
    "  --interval MS  at least this long from row to row (default 1000; 0 takes\n"
    "                 every block, about ten a second; kvctl says so when the\n"
    "                 link cannot deliver blocks that often)\n"
    "  --csv FILE     write the rows to FILE as CSV, in the columns of the Trend\n"
    "                 window's recording: a header, ISO 8601 times, numbers with\n"
    "                 a decimal point, each row flushed as it comes\n"
    "  --json         print each row as a JSON object on a line of its own\n"
    "  --timeout MS   answer time-out of each of the link's 5 tries (default 1000)\n"
    "  -h, --help     show this text\n";

const char* const kReadHelp =
    "Usage: kvctl read --port PATH [--tag TAG] --model KV4620|KV4820 --out FILE.kvb\n"
    "                  [--template FILE.kvb] [--timeout MS]\n"
    "\n"
    "Reads the transmitter's settings into a settings file that the configurator\n"
    "opens: the same sections, keys and order, the values as its settings page\n"
    "shows them. The transmitter does not hold the limit outputs: they are left\n"
    "out, or taken from the template. An existing FILE is updated in place.\n"
    "\n"
    "Options:\n"
    "  --port PATH      the serial port\n"
    "  --tag TAG        the plant's tag of the transmitter, for the device records\n"
    "  --model M        the model the file is for: KV4620 or KV4820\n"
    "  --out FILE       the settings file to write\n"
    "  --template FILE  a settings file for the same model to take the limit\n"
    "                   outputs from\n"
    "  --timeout MS     answer time-out of each of the link's 5 tries (default 1000)\n"
    "  --records-server URL\n"
    "                   the plant's records server for what waits\n"
    "  -h, --help       show this text\n";

const char* const kRecordsSyncHelp =
    "Usage: kvctl records sync [--records-server URL]\n"
    "\n"
    "Sends the device records that wait in this user's records file to the\n"
    "plant's records server, then fetches the other stations' records into it,\n"
    "so that history shows them. The server is the first of: --records-server,\n"
    "the KV_RECORDS_SERVER environment variable, Server= in the [Records] section\n"
    "of kvconf.ini. Its address is a PostgreSQL URL:\n"
    "  postgresql://user:password@host:port/database\n"
    "  postgresql://user@/database?host=/run/postgresql   (a socket folder)\n"
    "Without a password, ~/.pgpass is read. identify, read and write send what\n"
    "waits before they exit, taking at most 5 s; what does not go up waits.\n"
    "\n"
    "Exit status: 0 nothing waits; 1 the server refused events (they wait);\n"
    "2 no server configured, a bad address or an unusable records file; 3 the\n"
    "server cannot be reached, refuses the login or has tables of a newer version.\n"
    "\n"
    "Options:\n"
    "  --records-server URL  the plant's records server\n"
    "  -h, --help            show this text\n";

const char* const kWriteHelp =
    "Usage: kvctl write --port PATH [--tag TAG] [--port PATH [--tag TAG] ...]\n"
    "                   [--model KV4620|KV4820] [--timeout MS] FILE.kvb\n"
    "\n"
    "Writes the general settings of a settings file into each transmitter, reads\n"
    "them back and compares them field by field, the ports in parallel. One line\n"
    "a port, then a summary.\n"
    "\n"
    "It goes as in the configurator: the transmitter's settings are read, the\n"
    "file is opened over them and the write button pressed. So the output limits,\n"
    "which a settings file does not hold, stay as each transmitter has them; the\n"
    "four numbers are normalised as the settings page does when its edits are\n"
    "left (text that is no number gives the page's fallback value), an item\n"
    "index beyond a group's last item selects the last one, and a group without\n"
    "a selection sends the page's fallback. kvctl notes each such change.\n"
    "\n"
    "A file for another model is refused, with the configurator's message,\n"
    "before anything is sent.\n"
    "\n"
    "Options:\n"
    "  --port PATH    a serial port; may be given several times\n"
    "  --tag TAG      the plant's tag of the transmitter on the port given in the\n"
    "                 same place, for the device records\n"
    "  --model M      the model to work with, KV4620 or KV4820: the file must be\n"
    "                 for it (default: the model the file names)\n"
    "  --timeout MS   answer time-out of each of the link's 5 tries (default 1000)\n"
    "  --records-server URL\n"
    "                 the plant's records server for what waits\n"
    "  -h, --help     show this text\n";

const char* const kHistoryHelp =
    "Usage: kvctl history --tag TAG [--json]\n"
    "\n"
    "Shows the device records of the transmitter with the plant's tag TAG, newest\n"
    "first: every session, settings read and written, calibration, erase, file,\n"
    "verification and certificate, from this station and, with a plant's server,\n"
    "from the others as of the last exchange. It reads the records file only and\n"
    "never waits for the network. A tag without records shows nothing ([] with\n"
    "--json) and is no error.\n"
    "\n"
    "Options:\n"
    "  --tag TAG      the transmitter's tag\n"
    "  --json         print a JSON array of the events, each with its id, time,\n"
    "                 tag, station, user, program, kind, port, model, firmware\n"
    "                 and its kind's own fields\n"
    "  -h, --help     show this text\n";

const char* const kRecordsExportHelp =
    "Usage: kvctl records export --tag TAG --out FILE.json\n"
    "\n"
    "Writes the history of the transmitter with the plant's tag TAG to FILE as\n"
    "the JSON array that history --json prints, newest first.\n"
    "\n"
    "Options:\n"
    "  --tag TAG      the transmitter's tag\n"
    "  --out FILE     the file to write\n"
    "  -h, --help     show this text\n";

const char* const kReportHelp =
    "Usage: kvctl report --tag TAG --out FILE.pdf [--language en|hu]\n"
    "                    [--records-server URL]\n"
    "\n"
    "Writes the calibration certificate of the transmitter with the plant's tag\n"
    "TAG: its latest as-left verification, the as-found one before it, the\n"
    "settings as found and as left and the calibration done between them. With a\n"
    "plant's records server the certificate is numbered KV-<year>-<n> by the\n"
    "server (kvctl waits at most 10 s for it and exits 3 without it); without\n"
    "one, <station>-<year>-<n>. The certificate is kept in the device records.\n"
    "\n"
    "Options:\n"
    "  --tag TAG          the transmitter's tag\n"
    "  --out FILE         the PDF file to write\n"
    "  --language L       en (default) or hu\n"
    "  --records-server URL\n"
    "                     the plant's records server\n"
    "  -h, --help         show this text\n";

const char* const kCommissionHelp =
    "Usage: kvctl commission PLAN.csv [--reports DIR] [--force] [--timeout MS]\n"
    "                        [--records-server URL]\n"
    "\n"
    "Commissions the transmitters a plan names, those on different ports at once.\n"
    "The plan is a CSV file whose first line names the columns port, tag and file\n"
    "(and, if wanted, model); settings files are relative to the plan's folder.\n"
    "For each row the transmitter is identified, its settings read (as found),\n"
    "the file written, read back and compared, every step kept in the device\n"
    "records under the row's tag, and with --reports a settings certificate\n"
    "written into DIR as <tag>-<number>.pdf. A row whose tag has a verified\n"
    "as-left equal to its file is skipped unless --force, so that a plan broken\n"
    "off can be run again. A plan with a bad row is refused before anything is\n"
    "sent. One line a row, then a summary; exit status as for write.\n"
    "\n"
    "Options:\n"
    "  --reports DIR  write a settings certificate for every row done\n"
    "  --force        commission rows that are done already as well\n"
    "  --timeout MS   answer time-out of each of the link's 5 tries (default 1000)\n"
    "  --records-server URL\n"
    "                 the plant's records server\n"
    "  -h, --help     show this text\n";

} // namespace

QString CommandLine::commandName(Invocation::Command command)
{
    for (const CommandInfo& info : kCommands) {
        if (info.command == command)
            return QString::fromLatin1(info.name);
    }
    return QString();
}

QString CommandLine::helpText(Invocation::Command topic)
{
    switch (topic) {
    case Command::Ports:
        return QString::fromUtf8(kPortsHelp);
    case Command::Identify:
        return QString::fromUtf8(kIdentifyHelp);
    case Command::Live:
        return QString::fromUtf8(kLiveHelp);
    case Command::Read:
        return QString::fromUtf8(kReadHelp);
    case Command::Write:
        return QString::fromUtf8(kWriteHelp);
    case Command::RecordsSync:
        return QString::fromUtf8(kRecordsSyncHelp);
    case Command::RecordsExport:
        return QString::fromUtf8(kRecordsExportHelp);
    case Command::History:
        return QString::fromUtf8(kHistoryHelp);
    case Command::Report:
        return QString::fromUtf8(kReportHelp);
    case Command::Commission:
        return QString::fromUtf8(kCommissionHelp);
    case Command::Help:
    case Command::Version:
        break;
    }
    return QString::fromUtf8(kOverview);
}

bool CommandLine::parse(const QStringList& arguments, Invocation* invocation, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    Invocation result;
    if (arguments.size() < 2)
        return fail(QStringLiteral("no command given"));
    const QString first = arguments.at(1);
    if (first == QLatin1StringView("-h") || first == QLatin1StringView("--help")) {
        *invocation = result;
        return true;
    }
    if (first == QLatin1StringView("--version")) {
        result.command = Command::Version;
        *invocation = result;
        return true;
    }
    // "records" names a group: its command is the next word.
    QString name = first;
    if (first == QLatin1StringView("records")) {
        if (arguments.size() < 3 || arguments.at(2).startsWith(u'-'))
            return fail(QStringLiteral("records needs what to do: sync or export"));
        name += u' ' + arguments.at(2);
    }
    const std::optional<Command> command = commandNamed(name);
    if (!command)
        return fail(QStringLiteral("unknown command: ") + name);
    result.command = *command;
    // So that a usage error can point at the command's help.
    invocation->command = *command;

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("path"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QString(), QStringLiteral("ms"));
    const QCommandLineOption count(QStringLiteral("count"), QString(), QStringLiteral("n"));
    const QCommandLineOption interval(QStringLiteral("interval"), QString(), QStringLiteral("ms"));
    const QCommandLineOption csv(QStringLiteral("csv"), QString(), QStringLiteral("file"));
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption model(QStringLiteral("model"), QString(), QStringLiteral("model"));
    const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("file"));
    const QCommandLineOption templateFile(QStringLiteral("template"), QString(), QStringLiteral("file"));
    const QCommandLineOption recordsServer(QStringLiteral("records-server"), QString(),
                                           QStringLiteral("url"));
    const QCommandLineOption tag(QStringLiteral("tag"), QString(), QStringLiteral("tag"));
    const QCommandLineOption language(QStringLiteral("language"), QString(), QStringLiteral("language"));
    const QCommandLineOption reports(QStringLiteral("reports"), QString(), QStringLiteral("folder"));
    const QCommandLineOption force(QStringLiteral("force"), QString());
    parser.addOptions({help, port, timeout, count, interval, csv, json, model, out, templateFile,
                       recordsServer, tag, language, reports, force});
    QStringList allowed = {QStringLiteral("h"), QStringLiteral("help")};
    switch (result.command) {
    case Command::Identify:
        allowed << port.names() << timeout.names() << recordsServer.names() << tag.names();
        break;
    case Command::Live:
        allowed << port.names() << timeout.names() << count.names() << interval.names() << csv.names()
                << json.names();
        break;
    case Command::Read:
        allowed << port.names() << timeout.names() << model.names() << out.names() << templateFile.names()
                << recordsServer.names() << tag.names();
        break;
    case Command::Write:
        allowed << port.names() << timeout.names() << model.names() << recordsServer.names() << tag.names();
        break;
    case Command::RecordsSync:
        allowed << recordsServer.names();
        break;
    case Command::RecordsExport:
        allowed << tag.names() << out.names();
        break;
    case Command::History:
        allowed << tag.names() << json.names();
        break;
    case Command::Report:
        allowed << tag.names() << out.names() << language.names() << recordsServer.names();
        break;
    case Command::Commission:
        allowed << reports.names() << force.names() << timeout.names() << recordsServer.names();
        break;
    default:
        break;
    }
    QStringList rest = arguments.mid(name == first ? 1 : 2);
    rest.front() = arguments.front();
    if (!parser.parse(rest))
        return fail(parser.errorText());
    for (const QString& option : parser.optionNames()) {
        if (!allowed.contains(option))
            return fail(QStringLiteral("%1 takes no --%2").arg(name, option));
    }
    if (parser.isSet(help)) {
        result.helpTopic = result.command;
        result.command = Command::Help;
        *invocation = result;
        return true;
    }

    const QStringList positional = parser.positionalArguments();
    if (result.command == Command::Write) {
        if (positional.size() != 1)
            return fail(QStringLiteral("write takes one settings file"));
        result.settingsFile = positional.constFirst();
    } else if (result.command == Command::Commission) {
        if (positional.size() != 1)
            return fail(QStringLiteral("commission takes one plan"));
        result.planFile = positional.constFirst();
    } else if (!positional.isEmpty()) {
        return fail(QStringLiteral("unexpected argument: ") + positional.constFirst());
    }

    if (parser.isSet(recordsServer)) {
        // Checked before any work is done; the address is never repeated,
        // since it may hold a password.
        QString addressError;
        result.recordsServer = parser.value(recordsServer);
        if (!RecordsServerAddress::parse(result.recordsServer, &addressError))
            return fail(QStringLiteral("--records-server: ") + addressError);
    }
    for (const QString& given : parser.values(tag)) {
        const std::optional<QString> normalized = recordtag::normalized(given);
        if (!normalized)
            return fail(QStringLiteral("--tag \"%1\" is no tag: printable, at most %2 characters")
                            .arg(given)
                            .arg(recordtag::MaxLength));
        result.tags.append(*normalized);
    }
    if (parser.isSet(timeout)) {
        const std::optional<int> ms = boundedNumber(parser.value(timeout), kMinTimeoutMs, kMaxTimeoutMs);
        if (!ms)
            return fail(QStringLiteral("--timeout takes milliseconds from %1 to %2")
                            .arg(kMinTimeoutMs)
                            .arg(kMaxTimeoutMs));
        result.timeoutMs = *ms;
    }
    switch (result.command) {
    case Command::Ports:
    case Command::RecordsSync:
        *invocation = result;
        return true;
    case Command::History:
    case Command::RecordsExport:
    case Command::Report:
        if (result.tags.size() != 1)
            return fail(CommandLine::commandName(result.command) + QStringLiteral(" takes one --tag"));
        result.json = parser.isSet(json);
        result.outFile = parser.value(out);
        if (result.command != Command::History && result.outFile.isEmpty())
            return fail(QStringLiteral("--out is missing"));
        if (parser.isSet(language)) {
            result.language = parser.value(language).toLower();
            if (result.language != QLatin1StringView("en") && result.language != QLatin1StringView("hu"))
                return fail(QStringLiteral("--language takes en or hu"));
        }
        *invocation = result;
        return true;
    case Command::Commission:
        result.reportsFolder = parser.value(reports);
        if (parser.isSet(reports) && result.reportsFolder.isEmpty())
            return fail(QStringLiteral("--reports needs a folder"));
        result.force = parser.isSet(force);
        *invocation = result;
        return true;
    default:
        break;
    }

    result.ports = parser.values(port);
    if (result.ports.isEmpty())
        return fail(QStringLiteral("--port is missing"));
    for (qsizetype i = 0; i < result.ports.size(); ++i) {
        if (result.ports.indexOf(result.ports.at(i)) != i)
            return fail(QStringLiteral("--port %1 is given twice").arg(result.ports.at(i)));
    }
    const bool onePort = result.command == Command::Live || result.command == Command::Read;
    if (onePort && result.ports.size() > 1)
        return fail(CommandLine::commandName(result.command) + QStringLiteral(" works on one --port"));
    if (result.tags.size() > result.ports.size())
        return fail(QStringLiteral(
            "more --tag than --port: the n-th --tag names the transmitter on the n-th --port"));
    if (parser.isSet(count)) {
        const std::optional<int> n = boundedNumber(parser.value(count), 1, kMaxCount);
        if (!n)
            return fail(QStringLiteral("--count takes a number of rows from 1"));
        result.count = *n;
    }
    if (parser.isSet(interval)) {
        const std::optional<int> ms = boundedNumber(parser.value(interval), 0, kMaxIntervalMs);
        if (!ms)
            return fail(QStringLiteral("--interval takes milliseconds from 0 to %1").arg(kMaxIntervalMs));
        result.intervalMs = *ms;
    }
    result.csvFile = parser.value(csv);
    result.json = parser.isSet(json);
    if (result.json && parser.isSet(csv))
        return fail(QStringLiteral("--csv and --json exclude each other"));
    if (parser.isSet(csv) && result.csvFile.isEmpty())
        return fail(QStringLiteral("--csv needs a file name"));

    if (parser.isSet(model)) {
        result.model = modelNamed(parser.value(model));
        if (!result.model)
            return fail(QStringLiteral("--model takes KV4620 or KV4820, not ") + parser.value(model));
    }
    if (result.command == Command::Read) {
        if (!result.model)
            return fail(QStringLiteral("--model is missing: the transmitter does not tell it"));
        result.settingsFile = parser.value(out);
        if (result.settingsFile.isEmpty())
            return fail(QStringLiteral("--out is missing"));
        result.templateFile = parser.value(templateFile);
    }
    *invocation = result;
    return true;
}
