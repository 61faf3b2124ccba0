#pragma once

#include <gst/gst.h>

#include <memory>
#include <utility>

namespace zarvo::rtc {

// A counted reference to a GObject (elements, pads, data channels, transceivers). Copying takes another
// reference; the last owner drops it. Floating references are sunk on adoption.
template <typename T>
class GObjectRef {
public:
    GObjectRef() = default;
    // Takes over a reference the caller owns (a floating one is sunk first).
    static GObjectRef adopt(T *object)
    {
        GObjectRef ref;
        if (object && g_object_is_floating(object))
            g_object_ref_sink(object);
        ref.m_object = object;
        return ref;
    }
    // Takes an extra reference on an object someone else owns.
    static GObjectRef share(T *object)
    {
        GObjectRef ref;
        if (object)
            ref.m_object = static_cast<T *>(g_object_ref(object));
        return ref;
    }
    GObjectRef(const GObjectRef &other)
        : m_object(other.m_object ? static_cast<T *>(g_object_ref(other.m_object)) : nullptr)
    {
    }
    GObjectRef(GObjectRef &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectRef &operator=(GObjectRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GObjectRef() { reset(); }

    void reset()
    {
        if (T *object = std::exchange(m_object, nullptr))
            g_object_unref(object);
    }
    T *get() const { return m_object; }
    T *operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};

struct GstCapsDeleter {
    void operator()(GstCaps *caps) const { gst_caps_unref(caps); }
};
struct GstStructureDeleter {
    void operator()(GstStructure *structure) const { gst_structure_free(structure); }
};
struct GCharDeleter {
    void operator()(gchar *text) const { g_free(text); }
};

using CapsPtr = std::unique_ptr<GstCaps, GstCapsDeleter>;
using StructurePtr = std::unique_ptr<GstStructure, GstStructureDeleter>;
using GCharPtr = std::unique_ptr<gchar, GCharDeleter>;

using ElementRef = GObjectRef<GstElement>;
using PadRef = GObjectRef<GstPad>;

}  // namespace zarvo::rtc
