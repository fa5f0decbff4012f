#pragma once

// Network reachability. Standard method codec:
//   "morphello/connectivity"         "check" -> the list of current connection kinds
//   "morphello/connectivity_status"  event channel: the list of kinds on listen and on every change
inline constexpr char kConnectivityChannel[] = "morphello/connectivity";
inline constexpr char kConnectivityStatusChannel[] = "morphello/connectivity_status";
inline constexpr char kConnectivityCheckMethod[] = "check";

// The connection kinds: ["none"] when not connected, otherwise the medium, or ["other"] when the
// medium or the reachability is not known.
inline constexpr char kConnectionNone[] = "none";
inline constexpr char kConnectionWifi[] = "wifi";
inline constexpr char kConnectionEthernet[] = "ethernet";
inline constexpr char kConnectionMobile[] = "mobile";
inline constexpr char kConnectionBluetooth[] = "bluetooth";
inline constexpr char kConnectionOther[] = "other";
