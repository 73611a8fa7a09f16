#pragma once
// The engine log: plain lines and error lines, fanned out to sinks. Safe from any thread.

#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel : uint8_t { Info, Error };

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Called with the log's lock held, one line at a time, in the order lines were written.
  virtual void write(LogLevel level, std::string_view line) = 0;
};

// Plain lines to standard output, error lines to standard error.
class ConsoleSink final : public LogSink {
 public:
  void write(LogLevel level, std::string_view line) override;
};

// Keeps every line; tests read them back.
class MemorySink final : public LogSink {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  void write(LogLevel level, std::string_view line) override;
  std::vector<Line> lines() const;
  std::vector<std::string> errors() const;
  bool contains(std::string_view text) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

class Log {
 public:
  // Texts with positional placeholders ("{0} {1}") are formatted with fmt.
  template <class... Args>
  void info(fmt::format_string<Args...> format, Args&&... args) {
    write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
  }
  template <class... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) {
    write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
  }
  void write(LogLevel level, std::string_view line);

  // Sinks are shared so that a sink outlives a line being written on another thread.
  void addSink(std::shared_ptr<LogSink> sink);
  void removeSink(const std::shared_ptr<LogSink>& sink);

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<LogSink>> sinks_;
};

// The process's log.
Log& log();

// Adds a sink for the lifetime of this object (tests, the headless runner).
class ScopedSink {
 public:
  explicit ScopedSink(std::shared_ptr<LogSink> sink);
  ~ScopedSink();
  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;

 private:
  std::shared_ptr<LogSink> sink_;
};

}  // namespace engine
