// SPDX-License-Identifier: GPL-3.0-or-later
// Avatar documents as the avatar module decodes and validates them. An even
// first byte makes the rest a style definition, an odd one an options map
// for the built-in style. Either is refused with a validation error (or a
// syntax error of the decoder), or it is valid: validating its document again
// gives the same document, and an avatar renders, the same one each time
// (unless the options ask for random ids).
#include "avatars/avatar.h"
#include "avatars/avatar_svg_cache.h"
#include "avatars/json_document.h"
#include "avatars/options.h"
#include "avatars/style.h"
#include "avatars/validation_error.h"
#include "fuzz_support.h"

#include <string_view>

using namespace kladdora::avatars;
namespace fuzz = kladdora::fuzz;

namespace {

Json seedOptions()
{
    Json options = Json::object();
    options["seed"] = "fuzz";
    return options;
}

void styleDocument(std::string_view text)
{
    std::optional<Style> style;
    try {
        style = Style::parse(text);
    } catch (const StyleValidationError&) {
        return;
    } catch (const Json::parse_error&) {
        return;
    }
    FUZZ_CHECK(Style::fromJson(style->document()).document() == style->document());
    try {
        const Avatar first(*style, seedOptions());
        FUZZ_CHECK(Avatar(*style, seedOptions()).svg() == first.svg());
    } catch (const CircularColorReferenceError&) {
    }
}

void optionsDocument(std::string_view text)
{
    json_document::Decoded decoded;
    try {
        decoded = json_document::decode(text);
    } catch (const Json::parse_error&) {
        return;
    }
    if (!decoded.problems.isEmpty())
        return; // the value is incomplete; the caller refuses the text
    std::optional<Options> options;
    try {
        options = Options::validate(decoded.value);
    } catch (const OptionsValidationError&) {
        return;
    }
    FUZZ_CHECK(options->document() == decoded.value);
    FUZZ_CHECK(Options::validate(options->document()).document() == options->document());
    const Style& style = builtInStyle();
    try {
        const Avatar first(style, decoded.value);
        // Random ids differ from one rendering to the next, on purpose.
        if (options->boolean(QStringLiteral("idRandomization")) != true)
            FUZZ_CHECK(Avatar(style, decoded.value).svg() == first.svg());
    } catch (const CircularColorReferenceError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceQtWarnings();
    (void)builtInStyle(); // parsed once, not inside the first run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0)
        styleDocument(text);
    else
        optionsDocument(text);
    return 0;
}
