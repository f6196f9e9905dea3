#pragma once

#include <QtGlobal>
#include <nlohmann/json.hpp>

// The hostile sample: the same institute, with every text it serves turned into something a broken
// or hacked server could send: markup with an image from this portal's /__pixel, 10,000-character
// names, bidirectional overrides, emoji and piled combining marks, numbers where text belongs and
// text where numbers belong, nulls and missing fields.
namespace DemoHostile {

// Rewrites an answer in place. Tokens, roles, ids and download paths stay usable so that the client
// can still sign in and move between screens.
void rewrite(nlohmann::json &answer, quint16 port);

// Extra notifications for the hostile sample's long list.
nlohmann::json manyNotifications(int count);

} // namespace DemoHostile
