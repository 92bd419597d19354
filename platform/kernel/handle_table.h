// Tables of 16-bit handle tokens, one table per kind of object (global blocks, windows, GDI
// objects, menus, cursors, accelerator tables ...).
//
// 0 is never a handle, nor are the reserved values of a kind (0xFFFF always; windows also keep
// 1 and 0xFFFE free because HWND_BOTTOM and HWND_NOTOPMOST use them). Tokens are issued
// round-robin, so a freed token is not issued again soon and a stale handle is rejected. The
// slots grow as tokens are issued, so start-up does not pay for all 65,536 of every kind.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

template <typename Record> class HandleTable {
public:
    explicit HandleTable(std::initializer_list<std::uint16_t> reserved = {}) {
        reserved_.assign(kTokens, false);
        reserved_[0] = reserved_[0xFFFF] = true;
        for (std::uint16_t r : reserved)
            reserved_[r] = true;
    }

    // Keeps the tokens below `first` out of use (they may mean something else to the caller).
    void reserveBelow(std::uint16_t first) {
        for (std::uint16_t h = 1; h < first; ++h)
            reserved_[h] = true;
        if (next_ < first) next_ = first;
    }

    // Stores the record under a fresh token; returns 0 when the table is full.
    std::uint16_t add(std::unique_ptr<Record> record) {
        for (std::size_t tries = 0; tries < kTokens; ++tries) {
            std::uint16_t h = next_;
            next_ = static_cast<std::uint16_t>(next_ + 1);
            if (reserved_[h]) continue;
            if (h >= slots_.size()) slots_.resize(std::min(kTokens, std::max<std::size_t>(h + 1, slots_.size() * 2)));
            if (slots_[h]) continue;
            slots_[h] = std::move(record);
            ++live_;
            return h;
        }
        return 0;
    }

    Record* find(std::uint16_t h) const { return h < slots_.size() ? slots_[h].get() : nullptr; }

    // Takes the record out; the token becomes stale.
    std::unique_ptr<Record> remove(std::uint16_t h) {
        if (h >= slots_.size() || !slots_[h]) return nullptr;
        --live_;
        return std::move(slots_[h]);
    }

    int live() const { return live_; }

    template <typename F> void forEach(F&& f) const {
        for (std::size_t h = 1; h < slots_.size(); ++h)
            if (slots_[h]) f(static_cast<std::uint16_t>(h), *slots_[h]);
    }

private:
    static constexpr std::size_t kTokens = 0x10000;
    std::vector<std::unique_ptr<Record>> slots_ = std::vector<std::unique_ptr<Record>>(64);
    std::vector<bool> reserved_;
    std::uint16_t next_ = 1;
    int live_ = 0;
};

} // namespace platform
