/*
 * Joins the settings format to the device's files: loading passes the opened file to
 * SettingsReader, saving replaces the file with one freshly formatted line.
 */
#include "settings/settings_file.h"

#include "files/file.h"
#include "settings/settings_format.h"

namespace vorella {

void load_settings(Device& device, ShowState& state) {
  const auto file = device.files.open_input(settings_file_name, {RunError::path_file_access});
  state.background_levels = SettingsReader<InputFile>(*file).read_levels();
}

void save_settings(Device& device, const ShowState& state) {
  device.files.replace(settings_file_name, format_settings_line(state.background_levels));
}

}  // namespace vorella
