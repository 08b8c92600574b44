#pragma once

namespace common {

// The maker's and the distributor's web presence, named in export-file comments, the about
// windows and the update checker. The ".example" hosts never resolve: a build for release sets
// the real ones here.
inline constexpr const char* kMakerWebHost = "www.pelmora.example";
inline constexpr const char* kMakerHomePage = "https://www.pelmora.example/";
inline constexpr const char* kDistributorWebHost = "www.ostrevan.example";
inline constexpr const char* kDistributorHomePage = "https://www.ostrevan.example/";

} // namespace common
