#pragma once
#include <cstdint>
#include <string>
#include "tovcore/Api.h"
#include "tovcore/Text.h"

namespace tovcore {

class TOV_API File {
 public:
  File() = default;
  explicit File(const UString& path);

  bool Exists() const;
  // Makes an empty file; throws when it cannot.
  void Create(bool failIfExists);
  void Delete();
  std::uint64_t Size(int flags) const;

  const UString& Path() const { return path_; }
  // The bytes the OS gets; empty when the path has no byte form that names exactly it (then no file).
  const std::string& NativePath() const { return native_; }

 private:
  UString path_;
  std::string native_;
};

}  // namespace tovcore
