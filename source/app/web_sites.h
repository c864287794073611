// The addresses the editor opens or downloads from. Both lie under a reserved
// example domain until the maker's real servers are known.
#pragma once

// The maker's web site, without a trailing "/": the online guide, the
// downloads page and the About box are under it.
inline constexpr const char* kMakerWebSite = "https://www.kordane.example";

// The update server's base URL; the version file and the firmware file names
// are appended to it.
inline constexpr const char* kDefaultWebUpdateURL = "https://updates.kordane.example/gyusb/";
