// Any bytes as VORELLA.INI: the reader gives three levels or one of its errors, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/run_error.h"
#include "settings/settings_format.h"
#include "support/memory_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorella::MemorySource source{{reinterpret_cast<const char*>(data), size}};
  try {
    vorella::SettingsReader<vorella::MemorySource>(source).read_levels();
  } catch (const vorella::RunErrorRaised& error) {
    // The program's own end: an error stop with its code.
    switch (error.code) {
      case vorella::RunError::input_past_end:
      case vorella::RunError::overflow:
      case vorella::RunError::type_mismatch:
        break;
      default:
        __builtin_trap();  // the reader raises no other code
    }
  }
  return 0;
}
