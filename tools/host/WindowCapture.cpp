/*
 * Reads a native window's client area back from the window system into a JUCE image, and tells
 * beforehand whether that area lies inside the screen. On Windows the screen's pixels are copied
 * through a memory bitmap; otherwise each call opens its own X connection and the window is read
 * as an XImage. The two public functions are independent: WindowOffScreen also returns an empty
 * string for a window it cannot measure, and the reason then comes from the error CaptureWindow
 * sets.
 */
#include "WindowCapture.h"

#include <string>
#include <vector>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace
{
#if JUCE_WINDOWS
// Milliseconds the message loop is run before the pixels are read; each Windows capture that gets
// that far waits for it.
constexpr int kFlushMs = 300;
#else
// The bit position of a colour mask's lowest bit and the mask's width.
void MaskShape(unsigned long mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    // A zero mask has no set bit to stop the first loop below; leaving bits at 0 makes Channel
    // return 0 for that colour.
    if (mask == 0)
        return;
    // For mask 0xF800 this loop shifts 11 times, then the next counts five ones: shift 11, bits 5.
    while ((mask & 1ul) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    while ((mask & 1ul) != 0)
    {
        mask >>= 1;
        ++bits;
    }
}

// Set while an image is read: a request the server refuses sets the flag instead
// of ending the process (Xlib's default handler exits).
bool gXRequestFailed = false;
int NoteXError(Display*, XErrorEvent*)
{
    gXRequestFailed = true;
    // Xlib ignores the value an error handler returns.
    return 0;
}

// Takes one colour out of a pixel and brings it to 0..255, whatever the mask's width.
juce::uint8 Channel(unsigned long pixel, int shift, int bits)
{
    if (bits == 0)
        return 0;
    const unsigned long v = (pixel >> shift) & ((1ul << bits) - 1ul);
    // Wide channels drop their low bits (10 bits: 1023 >> 2 = 255); narrow ones are stretched so
    // that full stays full (5 bits: 31 gives 255, 16 gives 131).
    return static_cast<juce::uint8>(bits >= 8 ? v >> (bits - 8) : (v * 255ul) / ((1ul << bits) - 1ul));
}
#endif
#if !JUCE_WINDOWS
// Returns null when the server refuses the read; otherwise the caller owns the image and must free
// it with XDestroyImage.
XImage* ReadWindowImage(Display* display, Window window, const XWindowAttributes& attributes)
{
    // Errors of earlier requests on this connection arrive here, under the previous handler, and
    // so are not taken for a failure of the read.
    XSync(display, False);
    gXRequestFailed = false;
    const auto previous = XSetErrorHandler(NoteXError);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // Any error still on its way must arrive before the old handler returns, since that one may
    // end the process.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (gXRequestFailed && image != nullptr)
    {
        XDestroyImage(image);
        image = nullptr;
    }
    return image;
}
#endif
}  // namespace

std::string WindowOffScreen(juce::ComponentPeer& peer)
{
    int x = 0, y = 0, w = 0, h = 0, screenW = 0, screenH = 0;
#if JUCE_WINDOWS
    auto hwnd = static_cast<HWND>(peer.getNativeHandle());
    RECT client {};
    if (hwnd == nullptr || !GetClientRect(hwnd, &client))
        return {};  // CaptureWindow says what is wrong
    POINT origin { 0, 0 };
    ClientToScreen(hwnd, &origin);
    // Measured from the virtual screen's corner, which is negative when a monitor lies left of the
    // primary: origin -1900 with a corner at -1920 gives x = 20.
    x = origin.x - GetSystemMetrics(SM_XVIRTUALSCREEN);
    y = origin.y - GetSystemMetrics(SM_YVIRTUALSCREEN);
    w = client.right - client.left;
    h = client.bottom - client.top;
    screenW = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screenH = GetSystemMetrics(SM_CYVIRTUALSCREEN);
#else
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    const auto window = static_cast<Window>(reinterpret_cast<juce::pointer_sized_uint>(peer.getNativeHandle()));
    XWindowAttributes attributes {};
    XWindowAttributes rootAttributes {};
    Window child = 0;
    // The order matters: the root window used by the second and third calls is filled in by the
    // first.
    const bool known = window != 0 && XGetWindowAttributes(display, window, &attributes) != 0 &&
                       XGetWindowAttributes(display, attributes.root, &rootAttributes) != 0 &&
                       XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) != 0;
    XCloseDisplay(display);
    if (!known)
        return {};
    w = attributes.width;
    h = attributes.height;
    screenW = rootAttributes.width;
    screenH = rootAttributes.height;
#endif
    // Touching an edge still counts as inside: x = 80 with w = 1200 fits a 1280 screen, x = 81
    // does not.
    if (x >= 0 && y >= 0 && x + w <= screenW && y + h <= screenH)
        return {};
    return "the window is " + std::to_string(w) + " x " + std::to_string(h) + " at " + std::to_string(x) + ", " +
           std::to_string(y) + " and the screen " + std::to_string(screenW) + " x " + std::to_string(screenH) +
           ": only a window wholly on the screen can be captured (a smaller --scale or a larger screen)";
}

juce::Image CaptureWindow(juce::ComponentPeer& peer, std::string& error)
{
#if JUCE_WINDOWS
    auto hwnd = static_cast<HWND>(peer.getNativeHandle());
    RECT client {};
    if (hwnd == nullptr || !GetClientRect(hwnd, &client))
    {
        error = "the window has no client area";
        return {};
    }
    // JUCE's Windows views draw their changes on the display's vertical blank; a
    // display without one (wine on a virtual X server) shows only the first
    // paint. Invalidating the window and its children once, as an expose does,
    // brings every view up to date before the pixels are read.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // GDI batches drawing calls; this pushes out what the repaint has queued.
    GdiFlush();
    // Wine hands a window's drawing to the X server from its message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kFlushMs);
    POINT origin { 0, 0 };
    ClientToScreen(hwnd, &origin);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    // The screen's pixels over the client area: what is shown, child windows included.
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY) != 0;
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory, old);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    juce::Image image(juce::Image::RGB, w, h, false);
    // At 32 bits a pixel the rows need no padding, so the stride is exactly w * 4, as the index
    // below assumes.
    std::vector<juce::uint8> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const bool read =
        copied && GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), rows.data(), &info, DIB_RGB_COLORS) == h;
    // Released before the result is tested, so the failure path frees them too.
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!read)
    {
        error = "cannot read the window's pixels";
        return {};
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const juce::uint8* p =
                rows.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            image.setPixelAt(x, y, juce::Colour(p[2], p[1], p[0]));  // BGRX
        }
    return image;
#else
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        error = "no X display";
        return {};
    }
    const auto window = static_cast<Window>(reinterpret_cast<juce::pointer_sized_uint>(peer.getNativeHandle()));
    XWindowAttributes attributes {};
    // Stays invalid unless the read succeeds, which is how a failure reaches the caller along with
    // the error.
    juce::Image image;
    // XGetImage fails on a window that is not viewable, so an unmapped one, or one with an
    // unmapped ancestor, is turned down first.
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
    {
        error = "the window is not shown";
    }
    else if (XImage* x = ReadWindowImage(display, window, attributes))
    {
        int rs, rb, gs, gb, bs, bb;
        MaskShape(x->red_mask, rs, rb);
        MaskShape(x->green_mask, gs, gb);
        MaskShape(x->blue_mask, bs, bb);
        // Left uncleared because the loops write every pixel.
        image = juce::Image(juce::Image::RGB, attributes.width, attributes.height, false);
        for (int yy = 0; yy < attributes.height; ++yy)
            for (int xx = 0; xx < attributes.width; ++xx)
            {
                const unsigned long p = XGetPixel(x, xx, yy);
                image.setPixelAt(xx, yy, juce::Colour(Channel(p, rs, rb), Channel(p, gs, gb), Channel(p, bs, bb)));
            }
        XDestroyImage(x);
    }
    else
    {
        error = "cannot read the window's pixels";
    }
    XCloseDisplay(display);
    return image;
#endif
}
