// OpenGL backend of the 3D device stand-in (see platGL.h). Fixed-function
// GL 2.1 compatibility with framebuffer objects; every entry point is loaded
// through SDL, so nothing links against a GL library.
#include "Platform/platGL.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/plat3D.h"
#include "Platform/plat3DBackend.h"

namespace {

// ---------------------------------------------------------------------------
// Entry points.
#define PLATGL_FUNCTIONS(X)                                                                                      \
    X(void, BindTexture, (GLenum, GLuint))                                                                       \
    X(void, GenTextures, (GLsizei, GLuint*))                                                                     \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                                            \
    X(void, TexImage2D, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))            \
    X(void, TexSubImage2D, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))         \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                              \
    X(void, TexEnvi, (GLenum, GLenum, GLint))                                                                    \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                                          \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                                           \
    X(void, Enable, (GLenum))                                                                                    \
    X(void, Disable, (GLenum))                                                                                   \
    X(void, DepthFunc, (GLenum))                                                                                 \
    X(void, DepthMask, (GLboolean))                                                                              \
    X(void, BlendFunc, (GLenum, GLenum))                                                                         \
    X(void, AlphaFunc, (GLenum, GLclampf))                                                                       \
    X(void, ShadeModel, (GLenum))                                                                                \
    X(void, ClearDepth, (GLclampd))                                                                              \
    X(void, Clear, (GLbitfield))                                                                                 \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                                 \
    X(void, PixelStorei, (GLenum, GLint))                                                                        \
    X(void, MatrixMode, (GLenum))                                                                                \
    X(void, LoadIdentity, ())                                                                                    \
    X(void, Translatef, (GLfloat, GLfloat, GLfloat))                                                             \
    X(void, EnableClientState, (GLenum))                                                                         \
    X(void, VertexPointer, (GLint, GLenum, GLsizei, const void*))                                                \
    X(void, ColorPointer, (GLint, GLenum, GLsizei, const void*))                                                 \
    X(void, TexCoordPointer, (GLint, GLenum, GLsizei, const void*))                                              \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                                \
    X(void, Finish, ())                                                                                          \
    X(GLenum, GetError, ())                                                                                      \
    X(const GLubyte*, GetString, (GLenum))                                                                       \
    X(void, GenFramebuffers, (GLsizei, GLuint*))                                                                 \
    X(void, BindFramebuffer, (GLenum, GLuint))                                                                   \
    X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                                                        \
    X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                                       \
    X(void, GenRenderbuffers, (GLsizei, GLuint*))                                                                \
    X(void, BindRenderbuffer, (GLenum, GLuint))                                                                  \
    X(void, DeleteRenderbuffers, (GLsizei, const GLuint*))                                                       \
    X(void, RenderbufferStorage, (GLenum, GLenum, GLsizei, GLsizei))                                             \
    X(void, FramebufferRenderbuffer, (GLenum, GLenum, GLenum, GLuint))                                           \
    X(GLenum, CheckFramebufferStatus, (GLenum))

// One pointer per entry in PLATGL_FUNCTIONS, named without the gl prefix; all start null and
// LoadFunctions fills them once the context is current.
struct GLFunctions {
#define PLATGL_DECLARE(ret, name, args) ret(APIENTRY* name) args = nullptr;
    PLATGL_FUNCTIONS(PLATGL_DECLARE)
#undef PLATGL_DECLARE
};

// The single GL session every device shares: one hidden window and context, whether this code
// started SDL video (so Shutdown quits only what it began), a latch that stops retries after a
// failed setup, the loaded entry points and the driver's renderer string.
struct Session {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoInit = false;
    bool failed = false;
    GLFunctions gl;
    std::string renderer;
};
Session g_gl;

// Texture memory reported to callers: 64 MiB, a fixed figure rather than one asked of the driver.
constexpr uint32_t kTextureMemory = 64u << 20;

// The only device EnumerateDevices lists, with its fixed capability flags; nothing in it is read
// from the driver.
const plat3DDeviceInfo kDevice = {
    {'o', 'p', 'e', 'n', 'g', 'l', 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
    "OpenGL",
    "Hardware 3D through OpenGL",
    {PLAT3D_COLOR_RGB, PLAT3D_TEXCAPS_PERSPECTIVE | PLAT3D_TEXCAPS_ALPHA | PLAT3D_TEXCAPS_TRANSPARENCY,
     PLAT3D_SHADECAPS_ALPHAFLATBLEND | PLAT3D_SHADECAPS_ALPHAGOURAUDBLEND, PLAT3D_TBLENDCAPS_MODULATEALPHA, 0xFF,
     PLAT3D_DEPTH_16, PLAT3D_DEPTH_16 | PLAT3D_DEPTH_24, 0, 0},
    {},
};

// Texture formats offered, in order: 5-6-5 RGB, 1-5-5-5 with a one-bit alpha, and 4-4-4-4;
// UploadTexture widens whichever is used to 8-bit RGBA through plat3D_TexelToRGBA.
const plat3DPixelFormat kFormats[] = {
    {PLAT3D_PF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0},
    {PLAT3D_PF_RGB | PLAT3D_PF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {PLAT3D_PF_RGB | PLAT3D_PF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
};

// One line to stderr; detail follows what with nothing between, so callers put their own separator
// in what.
void Log(const char* what, const char* detail = "")
{
    fprintf(stderr, "platGL: %s%s\n", what, detail);
}

bool LoadFunctions()
{
    GLFunctions& gl = g_gl.gl;
// Each entry point is looked up by "gl" plus its table name; the first one missing is logged and
// fails the whole load.
#define PLATGL_LOAD(ret, name, args)                                                                             \
    gl.name = reinterpret_cast<ret(APIENTRY*) args>(SDL_GL_GetProcAddress("gl" #name));                          \
    if (!gl.name) {                                                                                              \
        Log("missing entry point gl", #name);                                                                    \
        return false;                                                                                            \
    }
    PLATGL_FUNCTIONS(PLATGL_LOAD)
#undef PLATGL_LOAD
    return true;
}

bool MakeCurrent()
{
    // False when no context exists, before setup, after a failed one or after Shutdown; device
    // calls check this and then do nothing.
    return g_gl.context && SDL_GL_MakeCurrent(g_gl.window, g_gl.context) == 0;
}

// The context on a hidden window of its own, made once.
bool EnsureContext()
{
    // Later calls only make the context current again. failed is set while setup runs, so each
    // early return leaves it latched and no later call retries.
    if (g_gl.context)
        return MakeCurrent();
    if (g_gl.failed)
        return false;
    g_gl.failed = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log("no video: ", SDL_GetError());
        return false;
    }
    g_gl.videoInit = true;
    // Attributes are reset before the 2.1 request and again after, since SDL keeps them for every
    // later GL window it creates.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    // A 1 x 1 hidden window only carries the context; drawing goes to framebuffer objects, never
    // to this window.
    g_gl.window = SDL_CreateWindow("3D", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (g_gl.window)
        g_gl.context = SDL_GL_CreateContext(g_gl.window);
    SDL_GL_ResetAttributes();
    if (!g_gl.context) {
        Log("no GL context: ", SDL_GetError());
        // Shutdown resets the whole Session, failed included, so the latch is set again after it.
        platGL_Shutdown();
        g_gl.failed = true;
        return false;
    }
    if (!MakeCurrent() || !LoadFunctions()) {
        platGL_Shutdown();
        g_gl.failed = true;
        return false;
    }
    const GLubyte* name = g_gl.gl.GetString(GL_RENDERER);
    g_gl.renderer = name ? reinterpret_cast<const char*>(name) : "";
    // failed is cleared only once the context is current and every entry point loaded.
    g_gl.failed = false;
    return true;
}

// ---------------------------------------------------------------------------
// Per device: the framebuffer, the state the render states set, the
// converted vertices.
struct GLVertex {
    // Interleaved vertex handed to GL: clip-space position with w, colour bytes in R, G, B, A
    // order, then texture coordinates; DrawTriangles uses sizeof(GLVertex) as the stride.
    float x, y, z, w;
    uint8_t rgba[4];
    float u, v;
};

// Backend state kept in plat3DDevice::backendData: the framebuffer objects, render-state values
// that ApplyDepth and ApplyTexture reapply, the bound texture, and the last converted vertices,
// reused until verticesDirty is set. The defaults are no depth test, blend factors that replace,
// and nearest filtering.
struct DeviceGL {
    GLuint framebuffer = 0, color = 0, depth = 0;
    bool perspective = true;
    bool zEnable = false, zWrite = false;
    GLenum zFunc = GL_LEQUAL;
    bool blend = false;
    GLenum srcBlend = GL_ONE, dstBlend = GL_ZERO;
    bool alphaTest = false;
    GLenum alphaFunc = GL_ALWAYS;
    GLint magFilter = GL_NEAREST, minFilter = GL_NEAREST;
    plat3DTexture* texture = nullptr;
    bool verticesDirty = true;
    std::vector<GLVertex> vertices;
    std::vector<uint16_t> indices;
};

DeviceGL* Data(plat3DDevice* device) { return static_cast<DeviceGL*>(device->backendData); }

GLenum CompareOf(uint32_t cmp)
{
    // Compare codes 1 to 8 map in order to never, less, equal, less-or-equal, greater, not-equal,
    // greater-or-equal, always; 0 also gives never and 9 or more gives always.
    static const GLenum kMap[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                  GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return cmp < 9 ? kMap[cmp] : GL_ALWAYS;
}

GLenum BlendOf(uint32_t blend)
{
    // Only zero, source alpha and inverse source alpha have their own cases; every other factor
    // becomes GL_ONE.
    switch (blend) {
    case PLAT3D_BLEND_ZERO:
        return GL_ZERO;
    case PLAT3D_BLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case PLAT3D_BLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ONE;
    }
}

void ApplyDepth(plat3DDevice* device)
{
    const GLFunctions& gl = g_gl.gl;
    DeviceGL* d = Data(device);
    // The depth test needs both a z-buffer (zBits non-zero) and the z-enable state; with either
    // missing the test is off and the write mask is left unchanged.
    if (device->zBits && d->zEnable) {
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(d->zFunc);
        gl.DepthMask(d->zWrite ? GL_TRUE : GL_FALSE);
    } else {
        gl.Disable(GL_DEPTH_TEST);
    }
}

void ApplyTexture(plat3DDevice* device)
{
    const GLFunctions& gl = g_gl.gl;
    DeviceGL* d = Data(device);
    // No texture set, or one never uploaded (backendId 0), turns texturing off, so triangles show
    // vertex colour only.
    if (!d->texture || !d->texture->backendId) {
        gl.Disable(GL_TEXTURE_2D);
        return;
    }
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, d->texture->backendId);
    // Filters belong to the GL texture object, so they are set again on each bind to follow the
    // device's current states.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, d->magFilter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, d->minFilter);
    // Texel k is centred on u = k here, as the software rasteriser samples
    // it (it rounds u to the nearest texel); GL centres it on k + 1/2.
    gl.MatrixMode(GL_TEXTURE);
    gl.LoadIdentity();
    // The shift is half a texel in texture coordinates: for a 64-wide texture u moves by 0.5/64 =
    // 1/128.
    gl.Translatef(0.5f / (float)d->texture->desc.width, 0.5f / (float)d->texture->desc.height, 0.0f);
    // Back to modelview so later matrix calls leave the texture matrix alone.
    gl.MatrixMode(GL_MODELVIEW);
}

// The framebuffer: a colour texture of the target's size and a depth
// renderbuffer when a z-buffer is made.
bool MakeFramebuffer(plat3DDevice* device, DeviceGL* d)
{
    const GLFunctions& gl = g_gl.gl;
    gl.GenTextures(1, &d->color);
    gl.BindTexture(GL_TEXTURE_2D, d->color);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Allocated without data; BeginScene fills it from the target surface at each scene start.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, device->width, device->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.GenFramebuffers(1, &d->framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->framebuffer);
    // The framebuffer stays bound, so what follows draws into it.
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->color, 0);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void SetFixedState(plat3DDevice* device)
{
    const GLFunctions& gl = g_gl.gl;
    // Both matrices stay identity because ConvertVertices produces clip-space coordinates itself.
    gl.Viewport(0, 0, device->width, device->height);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    // Culling and lighting are off: vertices arrive lit and placed, and triangles draw whichever
    // way they wind.
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_CLAMP);
    gl.ShadeModel(GL_SMOOTH);
    // Modulate multiplies each texel by the vertex colour, alpha included.
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The three client arrays stay enabled for the device's life; DrawTriangles only repoints
    // them.
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Alignment 1 lets uploads and read-backs take rows of any byte length, as 16-bit rows of odd
    // width have.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // No z-buffer exists yet, so this leaves depth testing off.
    ApplyDepth(device);
    // Depth clamping is only a guard (z is clamped per vertex): a context
    // without it is not an error.
    while (gl.GetError() != GL_NO_ERROR) {
    }
}

// ---------------------------------------------------------------------------
// The backend table.

bool EnumerateDevices(plat3DDeviceFn fn, void* context)
{
    // Enumeration itself opens the GL context, so without usable GL no device is listed and the
    // call fails.
    if (!EnsureContext())
        return false;
    fn(&kDevice, context);
    return true;
}

bool EnumerateFormats(plat3DTexFormatFn fn, void* context)
{
    // Stops early when fn returns false; the result is true either way.
    for (const plat3DPixelFormat& f : kFormats)
        if (!fn(&f, context))
            break;
    return true;
}

uint32_t TextureMemory() { return kTextureMemory; }

bool OpenDevice(plat3DDevice* device)
{
    if (!EnsureContext())
        return false;
    DeviceGL* d = new DeviceGL;
    // Set before anything can fail, so the DeviceGL and any GL objects already made stay reachable
    // through the device for CloseDevice.
    device->backendData = d;
    if (!MakeFramebuffer(device, d)) {
        Log("the framebuffer is incomplete");
        return false;
    }
    SetFixedState(device);
    return true;
}

void CloseDevice(plat3DDevice* device)
{
    DeviceGL* d = Data(device);
    if (!d)
        return;
    // GL objects are deleted only when the context can be made current; the DeviceGL is freed
    // either way.
    if (MakeCurrent()) {
        const GLFunctions& gl = g_gl.gl;
        // The default framebuffer is bound first so the one being deleted is not in use.
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (d->framebuffer)
            gl.DeleteFramebuffers(1, &d->framebuffer);
        if (d->depth)
            gl.DeleteRenderbuffers(1, &d->depth);
        if (d->color)
            gl.DeleteTextures(1, &d->color);
    }
    delete d;
    device->backendData = nullptr;
}

bool CreateZBuffer(plat3DDevice* device)
{
    DeviceGL* d = Data(device);
    if (!MakeCurrent() || !d)
        return false;
    const GLFunctions& gl = g_gl.gl;
    // A second call keeps the renderbuffer name and only reallocates its storage; more than 16 z
    // bits asks for 24-bit storage, anything else for 16.
    if (!d->depth)
        gl.GenRenderbuffers(1, &d->depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, d->depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, device->zBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16,
                           device->width, device->height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d->depth);
    // Depth state is reapplied now that a depth attachment exists.
    ApplyDepth(device);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool ClearZ(plat3DDevice* device, int x, int y, int width, int height, uint32_t depth)
{
    if (!MakeCurrent())
        return false;
    const GLFunctions& gl = g_gl.gl;
    gl.BindFramebuffer(GL_FRAMEBUFFER, Data(device)->framebuffer);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(x, y, width, height); // rows run down the framebuffer as they do on the surface
    // The depth mask must be on for Clear to reach the depth buffer; ApplyDepth afterwards
    // restores the mask the render states chose.
    gl.DepthMask(GL_TRUE);
    // depth is a 16-bit z value: held at 0xFFFF and scaled to 0..1, so 0xFFFF clears to 1.0 and
    // 0x8000 to about 0.5.
    gl.ClearDepth(std::min(depth, 0xFFFFu) / 65535.0);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
    ApplyDepth(device);
    return gl.GetError() == GL_NO_ERROR;
}

// The back buffer's pixels as GL names them (5-5-5 with its unused top bit
// as alpha).
GLenum TargetFormat(const plat3DDevice* device)
{
    // Any layout other than 5-5-5 is treated as 5-6-5.
    return device->layout == PLAT_PIXELS_RGB555 ? GL_BGRA : GL_RGB;
}
GLenum TargetType(const plat3DDevice* device)
{
    return device->layout == PLAT_PIXELS_RGB555 ? GL_UNSIGNED_SHORT_1_5_5_5_REV : GL_UNSIGNED_SHORT_5_6_5;
}

// The framebuffer's rows run in the surface's order (row 0 first), so the
// picture needs no flip either way.
bool BeginScene(plat3DDevice* device)
{
    // Each scene starts from the surface's current pixels, copied into the colour texture, so what
    // was drawn on the surface beforehand stays under the 3D drawing.
    if (!MakeCurrent())
        return false;
    const GLFunctions& gl = g_gl.gl;
    DeviceGL* d = Data(device);
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->framebuffer);
    platSurfaceDesc desc;
    if (!platDisplay_LockSurface(device->target, &desc))
        return false;
    gl.BindTexture(GL_TEXTURE_2D, d->color);
    // The row length counts pixels: a pitch of 1280 bytes is 640 two-byte pixels, which lets rows
    // padded past the width be read in place.
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, desc.pitch / 2);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, device->width, device->height, TargetFormat(device),
                     TargetType(device), desc.pixels);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    platDisplay_UnlockSurface(device->target);
    // The copy left the colour texture bound, so the device's own texture and its matrix are
    // applied again.
    ApplyTexture(device);
    return true;
}

bool EndScene(plat3DDevice* device)
{
    if (!MakeCurrent())
        return false;
    const GLFunctions& gl = g_gl.gl;
    gl.BindFramebuffer(GL_FRAMEBUFFER, Data(device)->framebuffer);
    platSurfaceDesc desc;
    if (!platDisplay_LockSurface(device->target, &desc))
        return false;
    // The finished frame goes back into the same surface rows in the surface's 16-bit format, GL
    // converting from RGBA8.
    gl.PixelStorei(GL_PACK_ROW_LENGTH, desc.pitch / 2);
    gl.ReadPixels(0, 0, device->width, device->height, TargetFormat(device), TargetType(device), desc.pixels);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    platDisplay_UnlockSurface(device->target);
    // The surface is already unlocked here, whatever the result; only GL errors decide it.
    return gl.GetError() == GL_NO_ERROR;
}

// Textures go up as 8-bit RGBA, the colour key already turned into alpha 0.
bool UploadTexture(plat3DDevice* device, plat3DTexture* texture)
{
    if (!MakeCurrent())
        return false;
    const GLFunctions& gl = g_gl.gl;
    const int w = texture->desc.width, h = texture->desc.height;
    // Four bytes per texel: a 256 x 256 texture needs 256 KiB of staging.
    std::vector<uint8_t> rgba((size_t)w * h * 4);
    const uint8_t* src = texture->pixels.data();
    for (int i = 0; i < w * h; i++) {
        uint16_t texel;
        // memcpy reads each texel without needing the byte vector to be 2-byte aligned.
        std::memcpy(&texel, src + 2 * i, 2);
        plat3D_TexelToRGBA(texture, texel, &rgba[4 * (size_t)i]);
    }
    // Uploading again keeps the GL name and replaces its image.
    if (!texture->backendId)
        gl.GenTextures(1, &texture->backendId);
    gl.BindTexture(GL_TEXTURE_2D, texture->backendId);
    // Repeat wrapping lets u and v run past 0..1 and tile.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const bool ok = gl.GetError() == GL_NO_ERROR;
    // The upload bound this texture, so ApplyTexture rebinds whatever texture the device has set.
    ApplyTexture(device);
    return ok;
}

void ReleaseTexture(plat3DTexture* texture)
{
    // Nothing to free when it was never uploaded or no context can be made current.
    if (!texture->backendId || !MakeCurrent())
        return;
    DeviceGL* d = Data(texture->device);
    // A texture the device is drawing with is unset first, so ApplyTexture turns texturing off
    // instead of binding a deleted name.
    if (d && d->texture == texture) {
        d->texture = nullptr;
        ApplyTexture(texture->device);
    }
    g_gl.gl.DeleteTextures(1, &texture->backendId);
    texture->backendId = 0;
}

void Execute(plat3DDevice* device, uint32_t)
{
    if (MakeCurrent()) {
        g_gl.gl.BindFramebuffer(GL_FRAMEBUFFER, Data(device)->framebuffer);
        // Marks the vertices stale so the next DrawTriangles converts the buffer again; the second
        // argument is not used.
        Data(device)->verticesDirty = true;
    }
}

// Does nothing here: DrawTriangles converts the vertices it is handed.
void ProcessVertices(plat3DDevice*, const plat3DProcessVertices*) {}

void SetState(plat3DDevice* device, uint32_t state, uint32_t value)
{
    const GLFunctions& gl = g_gl.gl;
    DeviceGL* d = Data(device);
    // Without a current context the state is dropped, not stored.
    if (!MakeCurrent())
        return;
    switch (state) {
    case PLAT3D_RS_TEXTUREHANDLE:
        // Looked up by handle and bound at once through ApplyTexture.
        d->texture = plat3D_FindTexture(device, value);
        ApplyTexture(device);
        break;
    case PLAT3D_RS_TEXTUREPERSPECTIVE:
        d->perspective = value != 0;
        // Changes how ConvertVertices computes w, so the cached vertices must be converted again.
        d->verticesDirty = true;
        break;
    case PLAT3D_RS_ZENABLE:
        d->zEnable = value != 0;
        ApplyDepth(device);
        break;
    case PLAT3D_RS_ZWRITEENABLE:
        d->zWrite = value != 0;
        ApplyDepth(device);
        break;
    case PLAT3D_RS_ZFUNC:
        d->zFunc = CompareOf(value);
        ApplyDepth(device);
        break;
    case PLAT3D_RS_SHADEMODE:
        gl.ShadeModel(value == PLAT3D_SHADE_FLAT ? GL_FLAT : GL_SMOOTH);
        break;
    case PLAT3D_RS_TEXTUREMAG:
        d->magFilter = value == PLAT3D_FILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
        ApplyTexture(device);
        break;
    case PLAT3D_RS_TEXTUREMIN:
        d->minFilter = value == PLAT3D_FILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
        ApplyTexture(device);
        break;
    case PLAT3D_RS_SRCBLEND:
        d->srcBlend = BlendOf(value);
        // GL takes both factors together, so changing one reissues the pair.
        gl.BlendFunc(d->srcBlend, d->dstBlend);
        break;
    case PLAT3D_RS_DESTBLEND:
        d->dstBlend = BlendOf(value);
        gl.BlendFunc(d->srcBlend, d->dstBlend);
        break;
    case PLAT3D_RS_ALPHABLENDENABLE:
        value ? gl.Enable(GL_BLEND) : gl.Disable(GL_BLEND);
        break;
    case PLAT3D_RS_ALPHATESTENABLE:
        value ? gl.Enable(GL_ALPHA_TEST) : gl.Disable(GL_ALPHA_TEST);
        break;
    case PLAT3D_RS_ALPHAFUNC:
        // The reference is fixed at 0, so with greater, for example, only texels of alpha 0 (the
        // colour key) are dropped.
        gl.AlphaFunc(CompareOf(value), 0.0f);
        break;
    case PLAT3D_RS_DITHERENABLE:
        value ? gl.Enable(GL_DITHER) : gl.Disable(GL_DITHER);
        break;
    default:
        // Modulation is the one texture blend GL needs here (it keeps the
        // texture's alpha times the vertex alpha); culling stays off, fill
        // solid, and the remaining states change nothing in this backend.
        break;
    }
}

// Screen position to clip space: pixel centres of the surface sit at whole
// coordinates, GL's at halves, hence the half-pixel shift.
void ConvertVertices(plat3DDevice* device, const plat3DTLVertex* in, uint32_t count)
{
    DeviceGL* d = Data(device);
    d->vertices.resize(count);
    const float sx = 2.0f / (float)device->width, sy = 2.0f / (float)device->height;
    for (uint32_t i = 0; i < count; i++) {
        const plat3DTLVertex& v = in[i];
        GLVertex& o = d->vertices[i];
        // With perspective on, w = 1 / rhw (rhw held at 1e-6 or more) and x, y, z are multiplied
        // by it, so GL's divide by w restores the screen position while texture coordinates
        // interpolate with perspective; off, w is 1 and interpolation is affine. Example: rhw 0.25
        // gives w 4.
        const float w = d->perspective ? 1.0f / std::max(v.rhw, 1e-6f) : 1.0f;
        // z is held to 0..1 and then mapped onto GL's -1..1.
        const float z = std::clamp(v.sz, 0.0f, 1.0f);
        // Example at width 640: sx is 2/640, so screen x 0 maps to 0.5 * 2/640 - 1 = -0.9984, the
        // centre of the leftmost pixel, and x 639 to 0.9984.
        o.x = ((v.sx + 0.5f) * sx - 1.0f) * w;
        o.y = ((v.sy + 0.5f) * sy - 1.0f) * w;
        o.z = (z * 2.0f - 1.0f) * w;
        o.w = w;
        // color is 0xAARRGGBB; its bytes are split into R, G, B, A order as the byte colour array
        // needs.
        o.rgba[0] = (uint8_t)(v.color >> 16);
        o.rgba[1] = (uint8_t)(v.color >> 8);
        o.rgba[2] = (uint8_t)v.color;
        o.rgba[3] = (uint8_t)(v.color >> 24);
        o.u = v.tu;
        o.v = v.tv;
    }
    d->verticesDirty = false;
}

void DrawTriangles(plat3DDevice* device, const plat3DTLVertex* vertices, uint32_t vertexCount,
                   const plat3DTriangleRecord* triangles, uint32_t count)
{
    // Draws only between BeginScene and EndScene with a current context.
    if (!MakeCurrent() || !device->inScene)
        return;
    const GLFunctions& gl = g_gl.gl;
    DeviceGL* d = Data(device);
    // One conversion per Execute serves every later DrawTriangles with the same vertex count; a
    // different count forces a new one.
    if (d->verticesDirty || d->vertices.size() != vertexCount)
        ConvertVertices(device, vertices, vertexCount);
    // Each triangle record's three vertex numbers are copied into a 16-bit index list.
    d->indices.resize((size_t)count * 3);
    for (uint32_t i = 0; i < count; i++) {
        d->indices[3 * i] = triangles[i].v1;
        d->indices[3 * i + 1] = triangles[i].v2;
        d->indices[3 * i + 2] = triangles[i].v3;
    }
    const GLsizei stride = sizeof(GLVertex);
    // The pointers are into client memory, which DrawElements reads during the call, so the
    // vectors may be resized by the next one.
    gl.VertexPointer(4, GL_FLOAT, stride, &d->vertices[0].x);
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, stride, d->vertices[0].rgba);
    gl.TexCoordPointer(2, GL_FLOAT, stride, &d->vertices[0].u);
    gl.DrawElements(GL_TRIANGLES, (GLsizei)d->indices.size(), GL_UNSIGNED_SHORT, d->indices.data());
}

// Does nothing in this backend.
void Rejected(plat3DDevice*, uint8_t) {}

} // namespace

// Positional initialisation: the functions must stay in the order of plat3DBackendOps's members.
const plat3DBackendOps plat3D_glOps = {
    EnumerateDevices, EnumerateFormats, TextureMemory, OpenDevice,     CloseDevice, CreateZBuffer,
    ClearZ,           BeginScene,       EndScene,      UploadTexture,  ReleaseTexture,
    Execute,          ProcessVertices,  SetState,      DrawTriangles,  Rejected,
};

void platGL_Shutdown()
{
    // Releases the context, then its window, and quits video only if EnsureContext started it; the
    // fresh Session clears failed, so the next EnsureContext tries again.
    if (g_gl.context)
        SDL_GL_DeleteContext(g_gl.context);
    if (g_gl.window)
        SDL_DestroyWindow(g_gl.window);
    if (g_gl.videoInit)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_gl = Session{};
}

// Empty until a context has been made, and again after Shutdown.
const char* platGL_GetRendererName() { return g_gl.renderer.c_str(); }
