/*
 * Prefers the archive found in the running executable and falls back to the built-in one, passing
 * on why the carried one was not used.
 */
#include "platform/SkinArchive.h"

#include "platform/EmbeddedArchive.h"
#include "platform/ProgramFolder.h"

namespace larkspin {

namespace {

[[nodiscard]] CarriedArchive readOwnArchive() {
  const std::optional<std::filesystem::path> program = programFile();
  return program ? readCarriedArchive(*program) : CarriedArchive{};
}

}  // namespace

SkinArchiveChoice skinArchive() {
  // A failed look is kept too, so later calls never retry.
  static const CarriedArchive carried = readOwnArchive();
  if (carried.status == CarriedStatus::Found) return {carried.bytes, CarriedStatus::Found};
  return {embeddedArchive(), carried.status};
}

}  // namespace larkspin
