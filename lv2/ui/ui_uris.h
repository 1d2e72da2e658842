// The LV2 UI's URI and binary. Hosts store the URI with their sessions: never
// change it.
#pragma once

namespace lv2ui {

constexpr char kUiUri[] = "urn:larkhollow:morvel#ui";
constexpr char kUiBinary[] = "morvel_ui.so";
constexpr char kUiTurtle[] = "morvel_ui.ttl";

}  // namespace lv2ui
