#pragma once
// Metadata blocks on the host's side: those it holds for the plug-in to write, and those the plug-in lists.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace varnhost {

// One metadata block as the host keeps it.
struct HostMetadataBlock {
  std::string type;
  std::vector<std::uint8_t> bytes;
  double placement = 0.0;
  std::int64_t reportedSize = -1;  // -1: the size of bytes
  bool describe = true;            // false: getMetadataBlockInfo answers false
  std::int64_t size() const { return reportedSize >= 0 ? reportedSize : static_cast<std::int64_t>(bytes.size()); }
};

// The type text of a listed metadata block, held once for every block of that type: a file may list a million
// blocks, all of the same two types. Texts are kept for the life of the process.
class BlockType {
 public:
  BlockType() : BlockType("") {}
  explicit BlockType(std::string_view text);
  const std::string& text() const { return *text_; }
  friend bool operator==(const BlockType& a, const BlockType& b) { return a.text_ == b.text_; }
  friend bool operator==(const BlockType& a, std::string_view b) { return a.text() == b; }

 private:
  const std::string* text_;
};
std::ostream& operator<<(std::ostream& out, const BlockType& type);

// A metadata block as the plug-in lists it for the file (addMetadataBlock).
struct ListedBlock {
  std::int32_t index = 0;
  BlockType type;
  std::int64_t size = 0;
  double placement = 0.0;
};

}  // namespace varnhost
