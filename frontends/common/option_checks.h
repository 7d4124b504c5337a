// Checks of command-line values for CLI11, with messages a user can act on:
// a time must be a finite number of seconds inside a stated range, a path
// must not be empty.
#pragma once
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace frontend {

// The longest run the front ends take: within what a 44,100 Hz WAV file's
// 32-bit sizes hold (24,347 s), with room for the recording's last second.
constexpr double kLongestRunSeconds = 24000;

inline CLI::Validator SecondsFromTo(double least, double most, const std::string& range) {
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        const char* begin = text.c_str();
        char* end = nullptr;
        errno = 0;
        double value = std::strtod(begin, &end);
        bool number = end != begin && *end == '\0' && errno == 0 && std::isfinite(value);
        if (number && value >= least && value <= most) return {};
        return "'" + text + "' is not a number of seconds from " + range;
      },
      "SECONDS");
}

inline CLI::Validator NotEmpty() {
  return CLI::Validator([](std::string& text) -> std::string { return text.empty() ? "needs a file name" : ""; },
                        "PATH");
}

// Parses the command line; on an error prints CLI11's message and gives
// usageExitCode (0 after --help or --version), else -1 to go on.
inline int ParseCommandLine(CLI::App& app, int argc, char** argv, int usageExitCode) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    int code = app.exit(error);
    return code == 0 ? 0 : usageExitCode;
  }
  return -1;
}

}  // namespace frontend
