/*
 * Passes each line to the sinks under one lock, so lines from several threads reach every sink
 * whole and in the same order. That lock is not recursive: a sink must not log, add or remove
 * sinks from within its write. MemorySink has a lock of its own because its readers do not go
 * through the log.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

void ConsoleSink::write(LogLevel level, std::string_view line) {
  std::FILE* out = level == LogLevel::Error ? stderr : stdout;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  // Flushed line by line, so that the last lines are not left in the buffer if the process dies.
  std::fflush(out);
}

void MemorySink::write(LogLevel level, std::string_view line) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(line)});
}

// Returns a copy, since a reference would be read after the lock is released.
std::vector<MemorySink::Line> MemorySink::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> MemorySink::errors() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const Line& l : lines_)
    if (l.level == LogLevel::Error) out.push_back(l.text);
  return out;
}

bool MemorySink::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.text.find(text) != std::string::npos; });
}

void MemorySink::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

void Log::write(LogLevel level, std::string_view line) {
  std::lock_guard lock(mutex_);
  for (const auto& sink : sinks_)
    sink->write(level, line);
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

// Matches by pointer and drops every entry of a sink added twice. It waits for a line being
// written, so the sink gets none from this log after it returns.
void Log::removeSink(const std::shared_ptr<LogSink>& sink) {
  std::lock_guard lock(mutex_);
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

Log& log() {
  static Log instance;
  return instance;
}

ScopedSink::ScopedSink(std::shared_ptr<LogSink> sink) : sink_(std::move(sink)) {
  log().addSink(sink_);
}

ScopedSink::~ScopedSink() {
  log().removeSink(sink_);
}

}  // namespace engine
