// Dialog templates: the compiled form of a DIALOG resource and its decoder. Header-only and free
// of Qt, so that the resource compiler encodes exactly what the dialog manager reads.
//
// RT_DIALOG bytes (little-endian, texts ANSI and zero-terminated):
//   DWORD style, WORD x, y, cx, cy (dialog units), WORD item count, caption, WORD point size
//   (0: the layer's dialog font), face name; then per item: DWORD style, WORD x, y, cx, cy,
//   WORD id, class name ("button", "edit", "static", "listbox", "combobox", "scrollbar" or a
//   class of the program's own), text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"
#include <cstdint>

struct DialogItemTemplate {
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::string className;
    std::string text;
};

struct DialogTemplate {
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    int pointSize = 0;
    std::string faceName;
    std::vector<DialogItemTemplate> items;
};

namespace dialog_template {

inline void putWord(std::vector<BYTE>& out, WORD v) {
    out.push_back(static_cast<BYTE>(v & 0xFF));
    out.push_back(static_cast<BYTE>(v >> 8));
}
inline void putDword(std::vector<BYTE>& out, DWORD v) {
    putWord(out, static_cast<WORD>(v & 0xFFFF));
    putWord(out, static_cast<WORD>(v >> 16));
}
inline void putText(std::vector<BYTE>& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

inline std::vector<BYTE> encode(const DialogTemplate& t) {
    std::vector<BYTE> out;
    putDword(out, t.style);
    for (int v : {t.x, t.y, t.cx, t.cy})
        putWord(out, static_cast<WORD>(v));
    putWord(out, static_cast<WORD>(t.items.size()));
    putText(out, t.caption);
    putWord(out, static_cast<WORD>(t.pointSize));
    putText(out, t.faceName);
    for (const DialogItemTemplate& i : t.items) {
        putDword(out, i.style);
        for (int v : {i.x, i.y, i.cx, i.cy})
            putWord(out, static_cast<WORD>(v));
        putWord(out, i.id);
        putText(out, i.className);
        putText(out, i.text);
    }
    return out;
}

class Reader {
public:
    Reader(const BYTE* data, std::size_t size) : data_(data), size_(size) {}
    bool word(WORD& v) {
        if (!data_ || size_ - pos_ < 2 || pos_ > size_) return false;
        v = static_cast<WORD>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool dword(DWORD& v) {
        WORD lo = 0, hi = 0;
        if (!word(lo) || !word(hi)) return false;
        v = lo | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    bool coord(int& v) {
        WORD w = 0;
        if (!word(w)) return false;
        v = static_cast<std::int16_t>(w);
        return true;
    }
    bool text(std::string& s) {
        s.clear();
        while (pos_ < size_) {
            char c = static_cast<char>(data_[pos_++]);
            if (c == 0) return true;
            s.push_back(c);
        }
        return false;
    }

private:
    const BYTE* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// False (and `out` unchanged) when the bytes are not a complete template.
inline bool decode(const void* data, std::size_t size, DialogTemplate& out) {
    Reader r(static_cast<const BYTE*>(data), size);
    DialogTemplate t;
    WORD count = 0, points = 0;
    if (!r.dword(t.style) || !r.coord(t.x) || !r.coord(t.y) || !r.coord(t.cx) || !r.coord(t.cy) ||
        !r.word(count) || !r.text(t.caption) || !r.word(points) || !r.text(t.faceName))
        return false;
    t.pointSize = points;
    for (WORD n = 0; n < count; ++n) {
        DialogItemTemplate i;
        if (!r.dword(i.style) || !r.coord(i.x) || !r.coord(i.y) || !r.coord(i.cx) ||
            !r.coord(i.cy) || !r.word(i.id) || !r.text(i.className) || !r.text(i.text))
            return false;
        t.items.push_back(std::move(i));
    }
    out = std::move(t);
    return true;
}

} // namespace dialog_template
