/*
 * Builds PNM files in memory: a header, then one row after another, plain or binary as the form
 * says. EncodePnm() appends to a single buffer through the Put helpers, so the order of their
 * calls is the order of the file's bytes. A recipe from NoisyPnm() can go straight in; one filled
 * by hand needs at least width x height samples, which is not checked.
 */
#include "PnmWriter.h"

namespace mottlex {
namespace {

bool IsBitForm(int form) { return form == 1 || form == 4; }
bool IsColourForm(int form) { return form == 3 || form == 6; }

void PutText(std::vector<std::uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

void PutHeader(std::vector<std::uint8_t>& out, const TPnmRecipe& recipe) {
  out.push_back('P');
  PutText(out, std::to_string(recipe.form));
  PutText(out, recipe.lineEnd);
  PutText(out, std::to_string(recipe.width) + " " + std::to_string(recipe.height) + recipe.lineEnd);
  if (!IsBitForm(recipe.form)) PutText(out, std::to_string(recipe.maxval) + recipe.lineEnd);
}

void PutPlainRow(std::vector<std::uint8_t>& out, const TPnmRecipe& recipe, const std::uint16_t* row) {
  const int repeats = IsColourForm(recipe.form) ? 3 : 1;
  for (std::int32_t c = 0; c < recipe.width; ++c) {
    for (int i = 0; i < repeats; ++i) {
      // A space goes before each number but the row's first, so nothing trails: the colour samples
      // 5, 7 give "5 5 5 7 7 7".
      if (c > 0 || i > 0) out.push_back(' ');
      PutText(out, std::to_string(row[c]));
    }
  }
  PutText(out, recipe.lineEnd);
}

void PutBitRow(std::vector<std::uint8_t>& out, std::int32_t width, const std::uint16_t* row) {
  for (std::int32_t start = 0; start < width; start += 8) {
    // All bits start set and only zero samples clear theirs, highest bit first, so the padding
    // stays set: ten zero samples give 0x00, 0x3F.
    std::uint8_t byte = 0xFF;
    for (std::int32_t bit = 0; bit < 8 && start + bit < width; ++bit) {
      if (row[start + bit] == 0) byte = static_cast<std::uint8_t>(byte & ~(0x80 >> bit));
    }
    out.push_back(byte);
  }
}

void PutBinaryRow(std::vector<std::uint8_t>& out, const TPnmRecipe& recipe, const std::uint16_t* row) {
  if (IsBitForm(recipe.form)) return PutBitRow(out, recipe.width, row);
  const int repeats = IsColourForm(recipe.form) ? 3 : 1;
  for (std::int32_t c = 0; c < recipe.width; ++c) {
    for (int i = 0; i < repeats; ++i) {
      // With a maxval above 255 a sample takes two bytes, the high one first: 300 gives 0x01,
      // 0x2C.
      if (recipe.maxval > 255) out.push_back(static_cast<std::uint8_t>(row[c] >> 8));
      out.push_back(static_cast<std::uint8_t>(row[c]));
    }
  }
}

}  // namespace

TPnmRecipe NoisyPnm(int form, std::int32_t width, std::int32_t height, std::uint32_t maxval, std::uint32_t seed) {
  TPnmRecipe recipe;
  recipe.form = form;
  recipe.width = width;
  recipe.height = height;
  recipe.maxval = IsBitForm(form) ? 1 : maxval;
  std::uint32_t state = seed * 2654435761u + 1;
  recipe.samples.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::uint16_t& sample : recipe.samples) {
    state = state * 1664525u + 1013904223u;  // a plain LCG: same image everywhere
    // The lowest bits of such a generator repeat after short cycles, so they are shifted out; the
    // remainder brings the rest into 0 .. maxval.
    sample = static_cast<std::uint16_t>((state >> 8) % (recipe.maxval + 1));
  }
  return recipe;
}

std::vector<std::uint8_t> EncodePnm(const TPnmRecipe& recipe) {
  std::vector<std::uint8_t> out;
  PutHeader(out, recipe);
  const bool plain = recipe.form <= 3;
  for (std::int32_t r = 0; r < recipe.height; ++r) {
    const std::uint16_t* row = recipe.samples.data() + static_cast<std::size_t>(r) * recipe.width;
    if (plain) {
      PutPlainRow(out, recipe, row);
    } else {
      PutBinaryRow(out, recipe, row);
    }
  }
  return out;
}

}  // namespace mottlex
