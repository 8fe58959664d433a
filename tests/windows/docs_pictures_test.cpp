// The pictures in docs/ that only the fake platform can show: other users signed in and a remote
// session, high contrast, the machine's state at an uptime of a day and the address line with
// addresses of no real machine. Each is the screen around a window with a margin of 10 pixels. With
// MARQUELL_DOCS_WRITE (docs/, as ./dev docs sets it) each is written there as PNG; otherwise each is
// compared, pixel for pixel, with the one committed in MARQUELL_DOCS.

#include <wincodec.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "desktop/machine_state.h"
#include "widget_fixture.h"

namespace marquell {
namespace {

constexpr int MARGIN = 10;
constexpr COLORREF BETWEEN = RGB(58, 58, 58);  // where views stand side by side
// In milliseconds, 3,600,000; the type is 64 bits wide so that products of it have room.
constexpr std::uint64_t HOUR = 60 * 60 * 1000;

// Pixels top down, 0x00RRGGBB.
struct Picture {
  // The pixel at x, y is pixels[y * width + x]; rows follow each other without padding.
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// What the screen shows of `window` and around it, after every pending paint.
Picture shoot_around(HWND window) {
  // RDW_UPDATENOW paints the window and its children before the call returns; the pump then
  // handles what that left queued, and GdiFlush carries out drawing calls that GDI still holds in
  // its batch. Without these the copy could catch an older state.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pump_messages();
  GdiFlush();
  RECT box{};
  GetWindowRect(window, &box);
  // Grows the box on all four sides, so a window of 292 by 154 gives a picture of 312 by 174.
  InflateRect(&box, MARGIN, MARGIN);
  Picture picture{box.right - box.left, box.bottom - box.top, {}};
  // The device context of the whole screen, not of the window: its coordinates are those of
  // GetWindowRect, and it includes what lies around the window.
  const ui::WindowDc screen(nullptr);
  const ui::UniqueMemoryDc memory(CreateCompatibleDC(screen.get()));
  // Made compatible with the screen, because a new memory context holds a monochrome bitmap and
  // would give a bitmap without colours.
  const ui::UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), picture.width, picture.height));
  {
    // The scope ends before GetDIBits below, which requires that the bitmap is not selected into a
    // device context.
    const ui::SelectScope select(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, picture.width, picture.height, screen.get(), box.left, box.top, SRCCOPY);
  }
  BITMAPINFO info{};
  // The negative height asks for rows from the top down. At 32 bits a pixel each row is already a
  // multiple of four bytes, so width * height elements hold it exactly.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
  GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(picture.height), picture.pixels.data(), &info,
            DIB_RGB_COLORS);
  // The fourth byte carries no colour and its content is not defined; cleared, it cannot make
  // equal pixels differ.
  for (std::uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFF;
  return picture;
}

// The pictures side by side, tops aligned, on BETWEEN.
Picture side_by_side(const std::vector<Picture>& parts) {
  Picture whole;
  for (const Picture& part : parts) {
    whole.width += part.width;
    whole.height = std::max(whole.height, part.height);
  }
  // A COLORREF keeps red in its lowest byte, a Picture keeps blue there, so the channels are put
  // together anew: RGB(58, 58, 58) gives 0x3A3A3A.
  const std::uint32_t between = (GetRValue(BETWEEN) << 16) | (GetGValue(BETWEEN) << 8) | GetBValue(BETWEEN);
  // Everything is filled first, so the space under a part lower than the highest keeps this
  // colour.
  whole.pixels.assign(static_cast<std::size_t>(whole.width * whole.height), between);
  int left = 0;
  for (const Picture& part : parts) {
    for (int y = 0; y < part.height; ++y) {
      // In a whole 500 wide, row 3 of a part placed at left = 200 starts at element 3 * 500 + 200
      // = 1700.
      std::copy_n(part.pixels.begin() + y * part.width, part.width, whole.pixels.begin() + y * whole.width + left);
    }
    left += part.width;
  }
  return whole;
}

// Gives back one COM reference; unique_ptr does not call its deleter for a null pointer. Com
// therefore takes over the reference that a creating call returned and adds none.
template <class T>
struct ComRelease {
  void operator()(T* object) const { object->Release(); }
};
template <class T>
using Com = std::unique_ptr<T, ComRelease<T>>;

// When the factory cannot be created the pointer stays null, and both callers test for that.
Com<IWICImagingFactory> imaging() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* factory = nullptr;
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
  return Com<IWICImagingFactory>(factory);
}

// The PNG file `path` as pixels; none when it cannot be read.
std::optional<Picture> read_png(const std::wstring& path) {
  const Com<IWICImagingFactory> factory = imaging();
  if (!factory) return std::nullopt;
  IWICBitmapDecoder* decoder = nullptr;
  if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                &decoder))) {
    return std::nullopt;
  }
  // Each interface gets its owner right after the call that made it succeeded, so every later
  // return releases it. The owners go in reverse order, the factory last.
  const Com<IWICBitmapDecoder> owned_decoder(decoder);
  IWICBitmapFrameDecode* frame = nullptr;
  if (FAILED(decoder->GetFrame(0, &frame))) return std::nullopt;
  const Com<IWICBitmapFrameDecode> owned_frame(frame);
  IWICBitmapSource* converted = nullptr;
  // Whatever pixel format the file has, this gives four bytes a pixel, as a Picture holds them.
  if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame, &converted))) return std::nullopt;
  const Com<IWICBitmapSource> owned_converted(converted);
  UINT width = 0, height = 0;
  converted->GetSize(&width, &height);
  Picture picture{static_cast<int>(width), static_cast<int>(height), std::vector<std::uint32_t>(width * height)};
  // The null rectangle means the whole image; the stride is four bytes a pixel, so 312 pixels make
  // rows of 1248 bytes.
  if (FAILED(converted->CopyPixels(nullptr, width * 4, width * height * 4,
                                   reinterpret_cast<BYTE*>(picture.pixels.data())))) {
    return std::nullopt;
  }
  for (std::uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFF;
  return picture;
}

// True only when every step succeeded, the two commits included.
bool write_png(const std::wstring& path, const Picture& picture) {
  const Com<IWICImagingFactory> factory = imaging();
  if (!factory) return false;
  IWICStream* stream = nullptr;
  if (FAILED(factory->CreateStream(&stream))) return false;
  const Com<IWICStream> owned_stream(stream);
  if (FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))) return false;
  IWICBitmapEncoder* encoder = nullptr;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder))) return false;
  const Com<IWICBitmapEncoder> owned_encoder(encoder);
  if (FAILED(encoder->Initialize(stream, WICBitmapEncoderNoCache))) return false;
  IWICBitmapFrameEncode* frame = nullptr;
  IPropertyBag2* options = nullptr;
  if (FAILED(encoder->CreateNewFrame(&frame, &options))) return false;
  const Com<IWICBitmapFrameEncode> owned_frame(frame);
  const Com<IPropertyBag2> owned_options(options);
  // SetPixelFormat also writes to this variable: an encoder that lacks the format puts its nearest
  // one here. It is compared afterwards, since the rows handed over fit only this layout.
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
  const UINT stride = static_cast<UINT>(picture.width) * 4;
  // The order is the one WIC asks for: the frame's size and format before its pixels, and the
  // frame's commit before the encoder's. The first failure ends the chain, so nothing is committed
  // after it.
  return SUCCEEDED(frame->Initialize(options)) &&
         SUCCEEDED(frame->SetSize(static_cast<UINT>(picture.width), static_cast<UINT>(picture.height))) &&
         SUCCEEDED(frame->SetPixelFormat(&format)) && format == GUID_WICPixelFormat32bppBGR &&
         SUCCEEDED(frame->WritePixels(static_cast<UINT>(picture.height), stride,
                                      stride * static_cast<UINT>(picture.height),
                                      reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(picture.pixels.data())))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// An unset variable gives an empty path, which the caller reads as "not asked for" when writing
// and as an error when comparing.
std::wstring environment_path(const char* name, const std::string& file) {
  const char* folder = std::getenv(name);
  return folder ? to_wide(std::string(folder) + "\\" + file) : std::wstring();
}

// docs/`name`.png as `picture`: written under ./dev docs, compared otherwise.
void expect_docs_picture(const Picture& picture, const std::string& name) {
  // Looked at first, so a run that writes compares nothing and is not skipped on another host.
  const std::wstring written = environment_path("MARQUELL_DOCS_WRITE", name + ".png");
  if (!written.empty()) {
    EXPECT_TRUE(write_png(written, picture)) << "could not write docs/" << name << ".png";
    return;
  }
  // Set by ./dev test where Wine or the fonts are not those the pictures were drawn with.
  if (const char* other_host = std::getenv("MARQUELL_DOCS_OTHER_HOST")) GTEST_SKIP() << other_host;
  const std::wstring committed = environment_path("MARQUELL_DOCS", name + ".png");
  ASSERT_FALSE(committed.empty()) << "MARQUELL_DOCS names no folder";
  const std::optional<Picture> expected = read_png(committed);
  ASSERT_TRUE(expected) << "docs/" << name << ".png is missing: ./dev docs makes it";
  // Both sizes must agree before the count below, which walks the second picture by the length of
  // the first.
  ASSERT_EQ(expected->width, picture.width) << "docs/" << name << ".png has another size: run ./dev docs";
  ASSERT_EQ(expected->height, picture.height) << "docs/" << name << ".png has another size: run ./dev docs";
  // Adds up one for each position where the two differ: {1, 2, 3} against {1, 5, 3} gives 1.
  const auto differing = std::inner_product(expected->pixels.begin(), expected->pixels.end(), picture.pixels.begin(),
                                            std::size_t{0}, std::plus<>(), std::not_equal_to<>());
  EXPECT_EQ(differing, 0u) << "docs/" << name << ".png differs from what the views draw now: run ./dev docs";
}

class DocsPictures : public MarquellTest {
 protected:
  void set_policy(const char* name) { platform.set_policy(RegistryHive::local_machine, name, std::uint32_t{1}); }
  // Needs a started widget: the value goes into the settings file, and the ten seconds let the
  // reload pick it up.
  void set_delay(std::int64_t seconds) {
    edit_config("safe_shutdown_delay_seconds", seconds);
    clock.advance(10s);
  }
};

TEST_F(DocsPictures, TheWarningWithOtherUsersAndARemoteSession) {
  start();
  set_delay(30);
  platform.remote_client = "LAPTOP-7";
  platform.other_users = {"alice", "bob"};
  // The clock does not move after the press, so the picture has the count at its start.
  press_power_button(PowerAction::shutdown);
  expect_docs_picture(shoot_around(root.hwnd()), "warning-other-users");
}

TEST_F(DocsPictures, TheThreeViewsUnderHighContrast) {
  // Set before start(), so that the first view is already drawn with it.
  platform.high_contrast_on = true;
  start();
  const Picture plaque = shoot_around(root.hwnd());
  press_power_button(PowerAction::shutdown);
  const Picture warning = shoot_around(root.hwnd());
  // Back to the plaque, whose settings button is needed next; the warning's picture is a copy and
  // stays as taken.
  widget->abort_action();
  click(widget->main_view()->settings_button());
  SetWindowTextW(widget->settings_window()->role_entry(), L"Typed");
  HideCaret(nullptr);  // a caret that blinks shows or not, by the moment
  // The settings are a window of their own, so this one is taken around its handle and not the
  // root's.
  const Picture settings = shoot_around(widget->settings_window()->hwnd());
  expect_docs_picture(side_by_side({plaque, warning, settings}), "high-contrast");
}

TEST_F(DocsPictures, ThePlaqueWithTheMachinesStateAndAddress) {
  // A day exactly, 86,400,000 milliseconds.
  platform.since_start = 24 * HOUR;
  // Put straight into the fake registry before start(), so the first look at the machine's state
  // finds it.
  platform.registry[{RegistryHive::local_machine, std::string(WINDOWS_UPDATE_REBOOT_KEY), "{0a1b-update}"}] =
      std::uint32_t{1};
  platform.network->addresses = {{10, 0, 2, 15}};
  set_policy("ShowMachineState");
  set_policy("ShowAddresses");
  start();
  expect_docs_picture(shoot_around(root.hwnd()), "plaque-machine-state");
}

TEST_F(DocsPictures, ThePlaqueWithItsAddresses) {
  // Two addresses, below the number at which the line shortens to a count, so both are written
  // out.
  platform.network->addresses = {{10, 0, 2, 15}, {192, 168, 1, 20}};
  set_policy("ShowAddresses");
  start();
  expect_docs_picture(shoot_around(root.hwnd()), "plaque-addresses");
}

}  // namespace
}  // namespace marquell
