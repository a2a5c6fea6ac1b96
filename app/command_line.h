#pragma once
// The command line of korvex: korvex [options] [FILE]. FILE is a capture file to open at start;
// -h/--help (which also names the keys and windows beyond the menus) and -V/-v/--version are
// answered as korvex-cli answers them, and without a display.
#include <QString>
#include <QStringList>

class QCommandLineParser;

namespace kvx {

class TSDIAppForm;

// The options and the positional FILE.
void DescribeCommandLine(QCommandLineParser& parser);

// When the arguments ask for help or the version, prints it and ends the program; otherwise
// returns. Needs no display and no application object: help2man runs us where there is none.
void AnswerHelpOrVersion(int& argc, char** argv);

// The first option on the command line that neither korvex nor Qt takes, as it was typed
// ("--bogus", "-x"), or an empty string. Known without a display or an application object, so
// that a mistyped option is reported as such wherever korvex runs.
QString UnknownOption(int argc, char** argv);

// Opens the capture file named on the command line once the window's message loop runs,
// through the same load as File > Open: the same state changes and the same boxes, after which
// the empty window stays. A relative name is taken from the current folder, and the window
// title shows the full path, as after Open.
void OpenAtStart(TSDIAppForm& form, const QString& file);

}  // namespace kvx
