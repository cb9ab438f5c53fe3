// Resources are embedded in a module as ELF notes (see resources/Resources.cmake): the notes land in a PT_NOTE
// segment, which the loader maps with the module, so they can be read in place from the module's program
// headers. Each note is named "VarnRes"; its descriptor holds the type and the name, each closed by a zero
// byte, and then the resource's bytes.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "ModuleResources.h"

namespace tovui::detail {

namespace {

constexpr std::string_view kNoteName{"VarnRes\0", 8};
constexpr std::uint32_t kNoteTypeResource = 1;

std::size_t padded(std::size_t size, std::size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

// The zero-terminated text at the start of bytes, and what follows it; nothing when there is no zero byte.
std::optional<std::pair<std::string_view, std::string_view>> splitText(std::string_view bytes) {
  const std::size_t zero = bytes.find('\0');
  if (zero == std::string_view::npos) return std::nullopt;
  return std::pair{bytes.substr(0, zero), bytes.substr(zero + 1)};
}

// The resource in one note's descriptor when its type and name match.
std::optional<std::string_view> matchDescriptor(std::string_view descriptor, std::string_view type,
                                                std::string_view name) {
  const auto typeSplit = splitText(descriptor);
  if (!typeSplit || !sameIgnoringCase(typeSplit->first, type)) return std::nullopt;
  const auto nameSplit = splitText(typeSplit->second);
  if (!nameSplit || !sameIgnoringCase(nameSplit->first, name)) return std::nullopt;
  return nameSplit->second;
}

// Walks the notes of one PT_NOTE segment; every size is checked against what is left of the segment.
std::optional<std::string_view> findInNotes(std::string_view segment, std::size_t alignment, std::string_view type,
                                            std::string_view name) {
  while (segment.size() >= sizeof(ElfW(Nhdr))) {
    ElfW(Nhdr) header;
    std::memcpy(&header, segment.data(), sizeof header);
    segment.remove_prefix(sizeof header);
    const std::size_t nameSize = padded(header.n_namesz, alignment);
    if (nameSize > segment.size()) return std::nullopt;
    const std::string_view noteName = segment.substr(0, header.n_namesz);
    segment.remove_prefix(nameSize);
    const std::size_t descriptorSize = padded(header.n_descsz, alignment);
    if (descriptorSize > segment.size()) return std::nullopt;
    const std::string_view descriptor = segment.substr(0, header.n_descsz);
    segment.remove_prefix(descriptorSize);
    if (header.n_type != kNoteTypeResource || noteName != kNoteName) continue;
    if (auto found = matchDescriptor(descriptor, type, name)) return found;
  }
  return std::nullopt;
}

struct Search {
  ElfW(Addr) base;
  const void* dynamic;  // identifies the module among those loaded at the same base (the main program at 0)
  std::string_view type;
  std::string_view name;
  std::optional<std::string_view> found;
};

bool isModule(const dl_phdr_info& info, const Search& search) {
  if (info.dlpi_addr != search.base) return false;
  for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info.dlpi_phdr[i];
    if (header.p_type == PT_DYNAMIC) {
      return reinterpret_cast<const void*>(info.dlpi_addr + header.p_vaddr) == search.dynamic;
    }
  }
  return search.dynamic == nullptr;
}

int visitModule(dl_phdr_info* info, std::size_t, void* data) {
  auto& search = *static_cast<Search*>(data);
  if (!isModule(*info, search)) return 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum && !search.found; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_NOTE) continue;
    const std::string_view segment(reinterpret_cast<const char*>(info->dlpi_addr + header.p_vaddr), header.p_memsz);
    search.found = findInNotes(segment, header.p_align == 8 ? 8 : 4, search.type, search.name);
  }
  return 1;  // the module is found: stop the walk
}

}  // namespace

std::optional<std::string_view> findModuleResource(ModuleHandle module, std::string_view type, std::string_view name) {
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return std::nullopt;
  Search search{map->l_addr, map->l_ld, type, name, std::nullopt};
  dl_iterate_phdr(visitModule, &search);
  return search.found;
}

// The "VERSION" resource holds the version as plain text.
std::optional<std::string> moduleVersion(ModuleHandle module) {
  const std::optional<std::string_view> text = findModuleResource(module, "VERSION", "VERSION");
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace tovui::detail
