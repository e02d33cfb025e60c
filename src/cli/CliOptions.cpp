/*
 * Turns the program's argument list into either an Invocation or an exit status. parseCommandLine
 * finds where the command word begins and parses the global part with one QCommandLineParser. It
 * checks the port, baud and password values, then joins "config" with its subcommand and looks the
 * name up in the command table. parseCommand then parses what remains with a second parser built
 * from that command's own option list. Help, version and every error are printed here, and they
 * come back as an outcome that holds no invocation, only the status the caller exits with.
 */
#include "cli/CliOptions.h"

#include "cli/CommandTable.h"
#include "cli/ExitStatus.h"
#include "link/DevicePath.h"
#include "sim/inprocess/DemoPortOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace vandrel {
namespace {

// Placed in front of every list handed to a QCommandLineParser, which takes the first element as
// the program name and does not parse it.
constexpr const char* kProgram = "vandrelctl";

// Converts to the local 8-bit encoding and flushes at once, so help and error text reach the
// terminal before the caller exits.
void print(std::FILE* out, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out);
    std::fflush(out);
}

// Prints the sentence with a hint line, then returns the usage status with no invocation. Without
// `command` the hint points to the global help; with it, to that command's help. Example:
// usageError("Unknown command 'x'.") prints that sentence followed by "Try 'vandrelctl --help'.".
ParseOutcome usageError(const QString& sentence, const QString& command = {}) {
    const QString more = command.isEmpty()
                             ? QStringLiteral("Try 'vandrelctl --help'.")
                             : QStringLiteral("Try 'vandrelctl %1 --help'.").arg(command);
    print(stderr, QStringLiteral("vandrelctl: %1\n%2\n").arg(sentence, more));
    return {std::nullopt, exit_status::Usage};
}

// Ends the run with `status` and no invocation, as after --help or --version.
ParseOutcome exitWith(int status) {
    return {std::nullopt, status};
}

// The usage line of QCommandLineParser names only the program; ours names the command too.
QString withUsageLine(const QString& helpText, const QString& usage) {
    // Everything from the first newline of the generated help is kept under the new usage line;
    // help text with no newline leaves only the usage line.
    const qsizetype end = helpText.indexOf(QLatin1Char('\n'));
    return QStringLiteral("Usage: %1%2").arg(usage, end < 0 ? QString() : helpText.mid(end));
}

QString globalHelp(const QCommandLineParser& parser) {
    QString text =
        withUsageLine(parser.helpText(), QStringLiteral("vandrelctl [OPTIONS] COMMAND [ARGS]"));
    text += QStringLiteral("\nCommands:\n");
    for (const CommandSpec& spec : commandTable()) {
        // When spec.arguments is empty the call ends in a space, which the trimming below removes
        // before the width is measured.
        const QString call =
            QStringLiteral("%1 %2").arg(QLatin1String(spec.name), QLatin1String(spec.arguments));
        // A long call gets its summary on the next line.
        const QString column = call.trimmed().size() < 36
                                   ? call.trimmed().leftJustified(36)
                                   : call.trimmed() + QLatin1Char('\n') + QString(38, u' ');
        // A call shorter than 36 characters is padded to 36, so with the two leading spaces its
        // summary starts at column 38. A longer call ends its line, and the summary follows 38
        // spaces in, at the same column.
        text += QStringLiteral("  %1%2\n").arg(column, QLatin1String(spec.summary));
    }
    // Fixed text: these numbers are written out here and are not read from the exit_status
    // constants.
    text += QStringLiteral(
        "\nCOMMAND --help shows a command's own help.\n"
        "\nExit status:\n"
        "  0  success\n"
        "  1  the converter refused (its status bytes are shown), or the operation did not "
        "complete\n"
        "  2  usage error\n"
        "  3  no link: the port could not be opened\n"
        "  4  no answer: the converter did not answer\n"
        "  5  an input file was rejected, or an output file could not be written\n");
    return text;
}

// "show", "convert", ...: the words after "config" in the command table.
QStringList configSubcommands() {
    QStringList words;
    for (const CommandSpec& spec : commandTable()) {
        const QString name = QLatin1String(spec.name);
        // Only names that begin with "config " count.
        if (name.startsWith(QLatin1String("config "))) {
            // Cutting the seven-character prefix turns "config show" into "show".
            words.append(name.mid(7));
        }
    }
    return words;
}

QString configHelp() {
    QString text =
        QStringLiteral("Usage: vandrelctl [OPTIONS] config SUBCOMMAND\n\nSubcommands:\n");
    for (const QString& sub : configSubcommands()) {
        // The name is rebuilt from an entry of the same table that configSubcommands read.
        const CommandSpec* spec = findCommand(QStringLiteral("config ") + sub);
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(spec->name), QLatin1String(spec->arguments),
                         QLatin1String(spec->summary));
    }
    return text;
}

// Where the options end and the command begins: options that take a value take the next
// argument along.
qsizetype commandIndex(const QStringList& arguments) {
    static const QStringList kWithValue{QStringLiteral("-p"), QStringLiteral("--port"),
                                        QStringLiteral("-b"), QStringLiteral("--baud"),
                                        QStringLiteral("-P"), QStringLiteral("--password")};
    // Index 0 is the program name. Example: [vandrelctl, -p, COM3, -t, read, x] skips -p together
    // with COM3, passes over -t, and stops at "read", giving 4.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // The "--" stays at the end of the global part, where parseCommandLine drops it; the
        // command is the word after it.
        if (a == QLatin1String("--")) {
            return i + 1;
        }
        // A lone "-" counts as the command word, like any word without a leading dash.
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            return i;
        }
        // Only the separate forms in the list take the next argument. An attached form such as
        // --port=X or -pX is a single argument and is passed over like a flag.
        if (kWithValue.contains(a)) {
            ++i;
        }
    }
    // No command word was found: the whole list is global and the command part is empty, which
    // parseCommandLine reports as no command.
    return arguments.size();
}

std::optional<std::uint32_t> parseBaud(const QString& text) {
    bool ok = false;
    // Only base-10 digits parse. Zero, text that does not parse, and anything above 0x7FFFFFFF
    // give nothing. Example: "115200" gives 115200, while "0" and "9600bps" give nothing.
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || value == 0 || value > 0x7FFFFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// `invocation` arrives holding the global options. It leaves with the positional arguments, the
// values of the options that were set, and the command name, after the positional count is checked
// against spec's bounds.
ParseOutcome parseCommand(const CommandSpec& spec, const QStringList& rest, Invocation invocation) {
    const QString name = QLatin1String(spec.name);
    QCommandLineParser parser;
    parser.setApplicationDescription(QLatin1String(spec.description));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    for (const CommandOption& option : spec.options) {
        // A non-null valueName makes the option take a value.
        if (option.valueName) {
            parser.addOption(QCommandLineOption(QLatin1String(option.name),
                                                QLatin1String(option.description),
                                                QLatin1String(option.valueName)));
        } else {
            parser.addOption(
                QCommandLineOption(QLatin1String(option.name), QLatin1String(option.description)));
        }
    }
    if (!parser.parse(QStringList{QLatin1String(kProgram)} + rest)) {
        return usageError(parser.errorText(), name);
    }
    // Help is answered before the positional count is checked, so "COMMAND --help" works without
    // that command's required arguments.
    if (parser.isSet(help)) {
        print(stdout, withUsageLine(parser.helpText(), QStringLiteral("vandrelctl [OPTIONS] %1 %2")
                                                           .arg(name, QLatin1String(spec.arguments))
                                                           .trimmed()));
        return exitWith(exit_status::Success);
    }
    invocation.positional = parser.positionalArguments();
    const auto count = invocation.positional.size();
    // Example: "config show" with minPositional 1 and no argument prints "'config show' needs 1
    // argument(s): ..." followed by the command's hint.
    if (count < spec.minPositional) {
        return usageError(QStringLiteral("'%1' needs %2 argument(s): %3.")
                              .arg(name)
                              .arg(spec.minPositional)
                              .arg(QLatin1String(spec.arguments)),
                          name);
    }
    // Example: with maxPositional 1 and the positional list [a, b], the message names "b", the
    // first argument over the limit.
    if (spec.maxPositional != kAnyNumber && count > spec.maxPositional) {
        return usageError(QStringLiteral("Unexpected argument '%1'.")
                              .arg(invocation.positional[spec.maxPositional]),
                          name);
    }
    for (const CommandOption& option : spec.options) {
        const QString optionName = QLatin1String(option.name);
        if (parser.isSet(optionName)) {
            // For a value option, values keeps the last value given; for a flag it keeps an empty
            // string, so presence alone marks a flag. allValues keeps every value of a repeated
            // option.
            invocation.values.insert(optionName,
                                     option.valueName ? parser.value(optionName) : QString());
            if (option.valueName) {
                invocation.allValues.insert(optionName, parser.values(optionName));
            }
        }
    }
    invocation.command = name;
    return {std::move(invocation), exit_status::Success};
}

} // namespace

// Returns an invocation only when the global options and the command both parse; every other path
// has already printed its message and returns a status alone.
ParseOutcome parseCommandLine(const QStringList& arguments) {
    const qsizetype split = commandIndex(arguments);
    QStringList globalPart = arguments.mid(0, split);
    // An empty argument list still needs a program name in front for the parser.
    if (globalPart.isEmpty()) {
        globalPart.append(QLatin1String(kProgram));
    }
    // Removes the "--" that commandIndex leaves at the end of the global part. The size check
    // keeps a lone program name from being touched.
    if (globalPart.size() > 1 && globalPart.last() == QLatin1String("--")) {
        globalPart.removeLast();
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Configures and services the converter on a serial line: reads and writes its\n"
        "configuration, loads and downloads its FLASH, resets it, changes its access\n"
        "password and watches its system monitor."));
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("Serial device (default: the \"virtual com port\" "
                                                 "setting). demo: is the stand-in converter inside "
                                                 "the tool, for demos and scripts; each run starts "
                                                 "from its defaults. demo:NAME=VALUE,... sets it "
                                                 "up with vandrel-sim's options."),
                                  QStringLiteral("PATH"));
    const QCommandLineOption baud({QStringLiteral("b"), QStringLiteral("baud")},
                                  QStringLiteral("Line speed (default: the \"baudrate\" setting, "
                                                 "115200)."),
                                  QStringLiteral("N"));
    const QCommandLineOption password({QStringLiteral("P"), QStringLiteral("password")},
                                      QStringLiteral("Access password sent with protected requests "
                                                     "(default: empty)."),
                                      QStringLiteral("TEXT"));
    const QCommandLineOption trace({QStringLiteral("t"), QStringLiteral("trace")},
                                   QStringLiteral("Protocol trace on stderr."));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("No progress output."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("V"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    for (const auto* option : {&port, &baud, &password, &trace, &quiet, &help, &version}) {
        parser.addOption(*option);
    }
    parser.addPositionalArgument(QStringLiteral("COMMAND"), QStringLiteral("What to do (below)."),
                                 QStringLiteral("COMMAND [ARGS]"));
    // Only the global part is parsed here; command words and their options never reach this
    // parser.
    if (!parser.parse(globalPart)) {
        return usageError(parser.errorText());
    }
    // Help and version are answered before any option value is checked, so they succeed even
    // beside a bad port or line speed.
    if (parser.isSet(help)) {
        print(stdout, globalHelp(parser));
        return exitWith(exit_status::Success);
    }
    if (parser.isSet(version)) {
        print(stdout,
              QStringLiteral("vandrelctl %1\n").arg(QCoreApplication::applicationVersion()));
        return exitWith(exit_status::Success);
    }

    Invocation invocation;
    GlobalOptions& options = invocation.options;
    if (parser.isSet(port)) {
        options.port = parser.value(port);
        // An empty value given with --port is refused here, before any port is opened.
        if (options.port->isEmpty()) {
            return usageError(QStringLiteral("The port name is empty."));
        }
        std::string error;
        // The options of a name that isDemoPortName accepts are checked now, so a bad one is a
        // usage error before any command runs.
        if (isDemoPortName(*options.port) &&
            !sim::parseDemoPortOptions(options.port->toStdString(), error)) {
            return usageError(QStringLiteral("The demo port %1 cannot be set up: %2.")
                                  .arg(*options.port, QString::fromStdString(error)));
        }
    }
    if (parser.isSet(baud)) {
        options.baud = parseBaud(parser.value(baud));
        if (!options.baud) {
            return usageError(QStringLiteral("'%1' is not a line speed.").arg(parser.value(baud)));
        }
    }
    // Without --password the value is an empty string.
    options.password = parser.value(password);
    // The limit applies to the length in bytes of the local 8-bit encoding.
    if (options.password.toLocal8Bit().size() > kMaxPasswordLength) {
        return usageError(QStringLiteral("The access password has at most %1 characters.")
                              .arg(kMaxPasswordLength));
    }
    options.trace = parser.isSet(trace);
    options.quiet = parser.isSet(quiet);

    // Starts at the command word; a "--" before it is not included, because split points past it.
    QStringList rest = arguments.mid(split);
    if (rest.isEmpty()) {
        return usageError(QStringLiteral("No command given."));
    }
    QString name = rest.takeFirst();
    if (name == QLatin1String("config")) {
        // The subcommand word is missing, or it starts with a dash. Only -h or --help in that
        // place prints the subcommand list; anything else is a usage error that names the choices.
        if (rest.isEmpty() || rest.first().startsWith(QLatin1Char('-'))) {
            if (!rest.isEmpty() &&
                (rest.first() == QLatin1String("--help") || rest.first() == QLatin1String("-h"))) {
                print(stdout, configHelp());
                return exitWith(exit_status::Success);
            }
            return usageError(
                QStringLiteral("'config' needs one of: %1.").arg(configSubcommands().join(", ")));
        }
        // The name becomes, for example, "config show", the form the command table holds, and the
        // arguments after the subcommand stay in rest.
        name += QLatin1Char(' ') + rest.takeFirst();
    }
    const CommandSpec* spec = findCommand(name);
    if (!spec) {
        return usageError(QStringLiteral("Unknown command '%1'.").arg(name));
    }
    return parseCommand(*spec, rest, std::move(invocation));
}

} // namespace vandrel
