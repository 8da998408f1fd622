/*
 * Moves a file and its companions to one shared new name, chosen so that none of the names it
 * would use is taken. That search matters because rename silently replaces an existing file.
 */
#include "engine/services/set_aside_file.h"

#include <array>
#include <ctime>
#include <system_error>

namespace gf::engine {
namespace {

constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

std::filesystem::path WithSuffix(const std::filesystem::path& path, const std::string& suffix) {
  return std::filesystem::path(path.native() + suffix);
}

std::string Timestamp(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool AnyExists(const std::filesystem::path& base) {
  std::error_code ec;
  // symlink_status looks at the link itself, so even a link to nothing counts as a taken name.
  if (std::filesystem::exists(std::filesystem::symlink_status(base, ec))) return true;
  for (const char* suffix : kCompanionSuffixes) {
    if (std::filesystem::exists(std::filesystem::symlink_status(WithSuffix(base, suffix), ec))) return true;
  }
  return false;
}

}  // namespace

SetAsideResult SetAsideFile(const std::filesystem::path& path, std::chrono::system_clock::time_point now) {
  // Only a plain file is ever moved: never a device, a folder or a link (whose target is not ours).
  std::error_code status;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, status)))
    return {{}, "it is not a regular file, so it is left where it is"};
  const std::string stem = path.native() + ".corrupt-" + Timestamp(now);
  std::filesystem::path target(stem);
  // If the plain stem is taken, "-2" is tried, then "-3". A leftover companion such as
  // "<stem>-wal" is enough to rule a name out.
  for (int attempt = 2; AnyExists(target); ++attempt) target = stem + "-" + std::to_string(attempt);

  std::error_code ec;
  // The main file goes first: if this rename fails, the companions are still beside it under their
  // old names.
  std::filesystem::rename(path, target, ec);
  if (ec) return {{}, "cannot move it aside to " + target.string() + ": " + ec.message()};
  for (const char* suffix : kCompanionSuffixes) {
    const auto companion = WithSuffix(path, suffix);
    // A companion that does not exist is normal and is skipped.
    if (!std::filesystem::exists(std::filesystem::symlink_status(companion, ec))) continue;
    std::filesystem::rename(companion, WithSuffix(target, suffix), ec);
    if (ec) return {{}, "cannot move " + companion.string() + " aside: " + ec.message()};
  }
  return {target, {}};
}

}  // namespace gf::engine
