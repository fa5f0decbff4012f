#pragma once

// Shared by the plug-in and its clients in the application module: names only, no code.
// Network reachability (QNetworkInformation). Channels, standard method codec:
//   "morphello/connectivity"         "check" -> the list of current connection kinds
//   "morphello/connectivity_status"  event channel: the list of kinds on listen and on every change
// Kinds: "wifi", "ethernet", "mobile", "vpn", "other"; ["none"] when not connected.
inline constexpr char kConnectivityChannel[] = "morphello/connectivity";
inline constexpr char kConnectivityStatusChannel[] = "morphello/connectivity_status";
