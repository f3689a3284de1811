#include "tools/kvctl/command_line.h"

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

constexpr std::array<CommandInfo, 6> kCommands = {{
    {Command::Ports, "ports"},
    {Command::Identify, "identify"},
    {Command::Live, "live"},
    {Command::Read, "read"},
    {Command::Write, "write"},
    {Command::RecordsSync, "records sync"},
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
                              "  records sync\n"
                              "             send the device records to the plant's server and fetch\n"
                              "             the other stations' records\n"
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
    "Usage: kvctl identify --port PATH [--port PATH ...] [--timeout MS]\n"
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
    "  --csv FILE     write the rows to FILE as CSV: a header, ISO 8601 times,\n"
    "                 numbers with a decimal point, each row flushed as it comes\n"
    "  --json         print each row as a JSON object on a line of its own\n"
    "  --timeout MS   answer time-out of each of the link's 5 tries (default 1000)\n"
    "  -h, --help     show this text\n";

const char* const kReadHelp =
    "Usage: kvctl read --port PATH --model KV4620|KV4820 --out FILE.kvb\n"
    "                  [--template FILE.kvb] [--timeout MS]\n"
    "\n"
    "Reads the transmitter's settings into a settings file that the configurator\n"
    "opens: the same sections, keys and order, the values as its settings page\n"
    "shows them. The transmitter does not hold the limit outputs: they are left\n"
    "out, or taken from the template. An existing FILE is updated in place.\n"
    "\n"
    "Options:\n"
    "  --port PATH      the serial port\n"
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
    "Usage: kvctl write --port PATH [--port PATH ...] [--model KV4620|KV4820]\n"
    "                   [--timeout MS] FILE.kvb\n"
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
    "  --model M      the model to work with, KV4620 or KV4820: the file must be\n"
    "                 for it (default: the model the file names)\n"
    "  --timeout MS   answer time-out of each of the link's 5 tries (default 1000)\n"
    "  --records-server URL\n"
    "                 the plant's records server for what waits\n"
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
            return fail(QStringLiteral("records needs what to do: sync"));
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
    parser.addOptions(
        {help, port, timeout, count, interval, csv, json, model, out, templateFile, recordsServer});
    QStringList allowed = {QStringLiteral("h"), QStringLiteral("help")};
    switch (result.command) {
    case Command::Identify:
        allowed << port.names() << timeout.names() << recordsServer.names();
        break;
    case Command::Live:
        allowed << port.names() << timeout.names() << count.names() << interval.names() << csv.names()
                << json.names();
        break;
    case Command::Read:
        allowed << port.names() << timeout.names() << model.names() << out.names() << templateFile.names()
                << recordsServer.names();
        break;
    case Command::Write:
        allowed << port.names() << timeout.names() << model.names() << recordsServer.names();
        break;
    case Command::RecordsSync:
        allowed << recordsServer.names();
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
    if (result.command == Command::Ports || result.command == Command::RecordsSync) {
        *invocation = result;
        return true;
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

    if (parser.isSet(timeout)) {
        const std::optional<int> ms = boundedNumber(parser.value(timeout), kMinTimeoutMs, kMaxTimeoutMs);
        if (!ms)
            return fail(QStringLiteral("--timeout takes milliseconds from %1 to %2")
                            .arg(kMinTimeoutMs)
                            .arg(kMaxTimeoutMs));
        result.timeoutMs = *ms;
    }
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
