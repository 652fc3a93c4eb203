// Linked into every program of the sanitizer build. The leak check at a
// program's exit reads every writable page of the sanitizer runtime, some
// 10 MB of tables it mostly never writes: a page fault for each page, and on
// a virtual machine these faults were a tenth of the sanitizer tests' time.
// Mapped here at the start in one call instead; the check reads the same.
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

int Map_Runtime_Pages(dl_phdr_info* info, size_t, void*) {
  if (!strstr(info->dlpi_name, "libclang_rt.asan") && !strstr(info->dlpi_name, "libasan")) return 0;
  const uintptr_t page = static_cast<uintptr_t>(getpagesize());
  for (int i = 0; i < info->dlpi_phnum; i++) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_W)) continue;
    const uintptr_t begin = (info->dlpi_addr + ph.p_vaddr) & ~(page - 1);
    const uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_memsz + page - 1) & ~(page - 1);
    // Older kernels refuse the advice: the pages then come one by one as before.
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_READ);
  }
  return 1;
}

__attribute__((constructor)) void Map_Leak_Scan_Pages() { dl_iterate_phdr(Map_Runtime_Pages, nullptr); }

}  // namespace
