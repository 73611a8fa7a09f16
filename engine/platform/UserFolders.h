#pragma once
// Folders of the user's that the platform names.

#include <string>

namespace engine {

// The user's documents folder, absolute, without a trailing '/'. On Linux the XDG documents
// directory of ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs, else the home folder ($HOME,
// or the account's home when that is unset). The file is read as data, never run: a value is
// "$HOME/..." or an absolute path, anything else is passed over. Empty when no home is known.
std::string documentsFolder();

// The user's configuration folder, absolute, without a trailing '/': on Linux
// ${XDG_CONFIG_HOME:-$HOME/.config} (a relative XDG_CONFIG_HOME is passed over). Empty when no
// home is known.
std::string configFolder();

}  // namespace engine
