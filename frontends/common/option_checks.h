// Checks of command-line values for CLI11, with messages a user can act on:
// a time must be a finite number of seconds inside a stated range, a path
// must not be empty.
#pragma once
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace frontend {

// The longest run the front ends take: within what a 44,100 Hz WAV file's
// 32-bit sizes hold (24,347 s), with room for the recording's last second.
constexpr double kLongestRunSeconds = 24000;

// Plain decimal notation, as a user types a number: digits, at most one
// point with digits after it (with a fraction allowed), and a leading minus
// where negative values are allowed; nothing else, so that "0x10", " 5",
// "+5", "1e3", "5.", "nan" and "inf" are refused rather than read. The one
// reader of numbers on both programs' command lines.
inline std::optional<double> ParseDecimal(const std::string& text, bool fraction, bool negative = false) {
  size_t at = negative && !text.empty() && text[0] == '-' ? 1 : 0;
  size_t point = text.find('.', at);
  if (!fraction && point != std::string::npos) return std::nullopt;
  std::string whole = text.substr(at, point == std::string::npos ? std::string::npos : point - at);
  std::string rest = point == std::string::npos ? "" : text.substr(point + 1);
  auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
  if (whole.empty() || !digits(whole) || !digits(rest) || (point != std::string::npos && rest.empty()) ||
      whole.size() + rest.size() > 15)
    return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

// A number from least to most; `what` names it in the refusal:
// "'0x3' is not a whole number from 0 to 127".
inline CLI::Validator DecimalFromTo(double least, double most, bool fraction, const std::string& what,
                                    const std::string& range, const std::string& shape) {
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        std::optional<double> value = ParseDecimal(text, fraction, least < 0);
        if (value && *value >= least && *value <= most) return {};
        return "'" + text + "' is not " + what + " from " + range;
      },
      shape);
}

inline CLI::Validator SecondsFromTo(double least, double most, const std::string& range) {
  return DecimalFromTo(least, most, true, "a number of seconds", range, "SECONDS");
}

inline CLI::Validator WholeNumberFromTo(long least, long most) {
  return DecimalFromTo(double(least), double(most), false, "a whole number",
                       std::to_string(least) + " to " + std::to_string(most), "N");
}

inline CLI::Validator NotEmpty() {
  return CLI::Validator([](std::string& text) -> std::string { return text.empty() ? "needs a file name" : ""; },
                        "PATH");
}

// Parses the command line. A bad one gives one line on standard error,
// "NAME: what is wrong; see NAME --help", and usageExitCode; --help and
// --version give 0, or writeFailedExitCode when standard output did not take
// their text; else -1 to go on.
inline int ParseCommandLine(CLI::App& app, int argc, char** argv, const std::string& name, int usageExitCode,
                            int writeFailedExitCode) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) {  // --help or --version: CLI11 prints the text
      app.exit(error);
      std::cout.flush();
      if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout) return 0;
      std::fprintf(stderr, "%s: cannot write standard output: %s\n", name.c_str(), std::strerror(errno));
      return writeFailedExitCode;
    }
    std::string what = error.what();
    for (char& c : what)
      if (c == '\n') c = ' ';
    std::fprintf(stderr, "%s: %s; see %s --help\n", name.c_str(), what.c_str(), name.c_str());
    return usageExitCode;
  }
  return -1;
}

}  // namespace frontend
