#pragma once
#include <cstdint>
#include <string>
#include "tovcore/Api.h"
#include "tovcore/Text.h"

namespace tovcore {

#if defined(_WIN32)
using NativePathText = std::wstring;  // UTF-16, as Windows takes names
#else
using NativePathText = std::string;  // bytes, as Linux takes names
#endif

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
  // The name the OS gets; empty when the path has no form that names exactly it (then no file).
  const NativePathText& NativePath() const { return native_; }

 private:
  UString path_;
  NativePathText native_;
};

}  // namespace tovcore
