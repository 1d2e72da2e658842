// The editor's bitmaps are resources of the DLL, with the numbers and sizes
// the editor loads them by.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/abi/loaded_plugin.h"

namespace {

struct BitmapSize {
  int id;
  LONG width;
  LONG height;
};

constexpr BitmapSize kBitmaps[] = {{118, 620, 177}, {119, 13, 20}, {120, 13, 20}, {121, 13, 20}, {122, 13, 16},
                                   {123, 13, 20},   {124, 9, 7},   {125, 9, 8},   {126, 8, 14},  {128, 31, 4340},
                                   {130, 31, 155},  {131, 31, 93}, {132, 318, 113}};

TEST(BitmapResources, EachIdIsA24BitBitmapOfItsSize) {
  HMODULE library = LoadLibraryA(pluginPath().c_str());
  ASSERT_NE(library, nullptr) << pluginPath();
  for (const BitmapSize& expected : kBitmaps) {
    SCOPED_TRACE(expected.id);
    EXPECT_NE(FindResourceA(library, MAKEINTRESOURCEA(expected.id), MAKEINTRESOURCEA(2) /* RT_BITMAP */), nullptr);
    HANDLE image = LoadImageA(library, MAKEINTRESOURCEA(expected.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    ASSERT_NE(image, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectA(image, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, expected.width);
    EXPECT_EQ(info.bmHeight, expected.height);
    EXPECT_EQ(info.bmBitsPixel, 24);
    DeleteObject(image);
  }
  FreeLibrary(library);
}

// This program has no bitmaps of its own: the editor finds its panel only
// through the module instance handle the DLL's entry routine stored.
using DllEditor = LoadedPlugin;

TEST_F(DllEditor, TakesItsSizeFromTheDllsPanelBitmap) {
  ASSERT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(118), MAKEINTRESOURCEA(2) /* RT_BITMAP */), nullptr);
  ERect* rect = nullptr;
  ASSERT_EQ(effect.dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->bottom - rect->top, 177);
  EXPECT_EQ(rect->right - rect->left, 620);
}

}  // namespace
