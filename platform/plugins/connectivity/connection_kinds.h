#pragma once

#include <QNetworkInformation>

#include "engine/codec/encodable_value.h"

// The list of connection kinds for what the system reports: ["none"] when disconnected, otherwise the
// medium ("wifi", "ethernet", "mobile", "bluetooth"), or ["other"] when the medium or the reachability
// is not known (no backend answers).
vellum::EncodableList connectionKinds(QNetworkInformation::Reachability reachability,
                                      QNetworkInformation::TransportMedium medium);
