/*
 * Keeps one copy of each type text in a locked set whose elements never move, so text_ stays valid
 * and equal texts share one pointer.
 */
#include "MetadataBlocks.h"

#include <mutex>
#include <ostream>
#include <set>

namespace varnhost {

BlockType::BlockType(std::string_view text) {
  static std::mutex guard;
  static std::set<std::string, std::less<>> texts;
  const std::lock_guard lock(guard);
  auto kept = texts.find(text);
  if (kept == texts.end()) kept = texts.emplace(text).first;
  text_ = &*kept;
}

std::ostream& operator<<(std::ostream& out, const BlockType& type) { return out << type.text(); }

}  // namespace varnhost
