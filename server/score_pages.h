#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store.h"

// The server's pages, built with the game's own page code (rows, escaping, variant and date texts). They publish
// a score's name, score and date, the player's link and picture when they are web addresses, never the e-mail.

// The path of a variant's page below the home page: "variant/S-L-T-W-H-R-C" (style, length, tile style, width,
// height, row clearing, colour clearing).
std::string variantPath(const VariantKey& variant);
// The variant of a page path's last part; nothing when it is not one.
std::optional<VariantKey> parseVariantPath(std::string_view part);
// The game's variant text for a variant.
std::string variantName(const VariantKey& variant);

// The home page: every variant with its best scores (`scores` as bestOfEachVariant gives them), each heading a link
// to the variant's page, and the download link when there is one.
std::string homePageHtml(const std::vector<StoredScore>& scores, const std::string& downloadUrl);
// A variant's best scores as JSON, best first: an array of objects with rank, name, score, lines, pieces, duration
// (seconds), date ("2026-12-16 04:30", the player's local time), verified, ranked and replay (the replay's path from
// the server's root, or null). `base` is the home page's path ("/games/cubelune/").
std::string variantScoresJson(const std::vector<StoredScore>& scores, const std::string& base);
// Text as a JSON string literal (quotes included): quote, backslash and control characters escaped, the rest as
// it is (the caller gives UTF-8).
std::string jsonString(std::string_view text);
// A variant's page with its best scores (UTF-8, as the home page).
std::string variantPageHtml(const VariantKey& variant, const std::vector<StoredScore>& scores);
