// The conventions every korvex-cli command shares: names matched in any case, the help's layout
// (which the completion and the manual page read), the error line.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include "cli/choices.h"
#include "settings/capture_settings.h"

namespace kvx::cli {
namespace {

TEST(Choices, MatchInAnyCaseAndListInOrder) {
  // Find returns the index in kFrequencyNames, or nullopt when no name matches.
  const Choices frequencies = Choices::Of(kFrequencyNames);
  // The cases show that only letter case is ignored: "2 MHz", "" and "2MHzz" match nothing, while
  // "200KHZ" finds index 1.
  const std::pair<const char*, std::optional<qsizetype>> cases[] = {
      {"2MHz", 0}, {"2mhz", 0}, {"200KHZ", 1}, {"20kHz", 2}, {"2khz", 3},
      {"2 MHz", std::nullopt}, {"", std::nullopt}, {"2MHzz", std::nullopt}};
  for (const auto& [value, index] : cases)
    EXPECT_EQ(frequencies.Find(QString::fromLatin1(value)), index) << value;
  // ValueName joins the names with '|'; Listed separates them with commas and puts "or" before the
  // last, and a single name stands alone.
  EXPECT_EQ(frequencies.ValueName(), "2MHz|200kHz|20kHz|2kHz");
  EXPECT_EQ(frequencies.Listed(), "2MHz, 200kHz, 20kHz or 2kHz");
  EXPECT_EQ(Choices({QStringLiteral("only")}).Listed(), "only");
  // BadValueText puts the option, the accepted values and the quoted value into one sentence.
  EXPECT_EQ(BadValueText("--zoom", Choices({"1", "2", "4", "8"}).Listed(), "3"),
            "--zoom must be 1, 2, 4 or 8, not '3'");
}

TEST(CommandHelp, UsageDescriptionArgumentsAndOptionsInColumns) {
  const CommandSyntax syntax{
      "demo",
      "[options] FILE...",
      "First paragraph, long enough to be wrapped onto a second line at seventy-nine "
      "characters.\n\nSecond paragraph.",
      Operands::OneOrMore,
      {{"FILE...", "Files."}},
      {QCommandLineOption({"f", "format"}, "Which format.", "vcd|csv"),
       QCommandLineOption("json", "As JSON."),
       QCommandLineOption("a-rather-long-option-name", "Its text goes below it.", "VALUE")}};
  // Paragraphs are wrapped at word boundaries. Argument and option texts line up in one column; an
  // option too wide for it gets its text on the next line, indented to that column. -h, --help is
  // always added last.
  EXPECT_EQ(CommandHelp(syntax),
            "Usage: korvex-cli demo [options] FILE...\n"
            "\n"
            "First paragraph, long enough to be wrapped onto a second line at seventy-nine\n"
            "characters.\n"
            "\n"
            "Second paragraph.\n"
            "\n"
            "Arguments:\n"
            "  FILE...  Files.\n"
            "\n"
            "Options:\n"
            "  -f, --format <vcd|csv>        Which format.\n"
            "      --json                    As JSON.\n"
            "      --a-rather-long-option-name <VALUE>\n"
            "                                Its text goes below it.\n"
            "  -h, --help                    Show this help.\n");
}

// ParseCommandLine returns nullopt when the command should go on, or the exit code to stop with.
TEST(ParseCommandLine, CountsOperandsAndReportsInOneLine) {
  const CommandSyntax one{"one", "FILE", "One file.", Operands::One, {{"FILE", "A file."}}, {}};
  const CommandSyntax none{"none", "", "Nothing.", Operands::None, {}, {}};
  const CommandSyntax optional{
      "optional", "[DRIVE]", "Maybe a drive.", Operands::AtMostOne, {{"DRIVE", "A drive."}}, {}};
  struct Case {
    const CommandSyntax* syntax;
    QStringList arguments;
    std::optional<int> result;
  };
  const Case cases[] = {
      {&one, {"one", "a.kvx"}, std::nullopt},
      {&one, {"one"}, kExitUsage},
      {&one, {"one", "a", "b"}, kExitUsage},
      {&one, {"one", "--nope", "a"}, kExitUsage},
      {&one, {"one", "--help"}, kExitOk},
      {&none, {"none"}, std::nullopt},
      {&none, {"none", "x"}, kExitUsage},
      {&optional, {"optional"}, std::nullopt},
      {&optional, {"optional", "/media/RPI-RP2"}, std::nullopt},
      {&optional, {"optional", "a", "b"}, kExitUsage},
  };
  for (const Case& c : cases) {
    QCommandLineParser parser;
    // Both streams are captured to check that usage errors write exactly one line, prefixed
    // "korvex-cli: NAME: ", to standard error.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ParseCommandLine(parser, *c.syntax, c.arguments), c.result) << c.arguments.join(' ').toStdString();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.result == kExitUsage) {
      EXPECT_EQ(err.rfind("korvex-cli: " + c.syntax->Name.toStdString() + ": ", 0), 0u) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    } else {
      EXPECT_EQ(err, "");
    }
    // Only the help case (kExitOk) writes to standard output.
    EXPECT_EQ(out.empty(), c.result != kExitOk) << out;
  }
}

}  // namespace
}  // namespace kvx::cli
