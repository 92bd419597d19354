// Tables of 16-bit handle tokens, one table per kind of object.
//
// 0 is never a handle, nor are the reserved values of a kind (0xFFFF always; windows also keep
// 1 and 0xFFFE free because HWND_BOTTOM and HWND_NOTOPMOST use them). Tokens are issued
// round-robin, so a freed token is not issued again soon and a stale handle is rejected.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace platform {

template <typename Record> class HandleTable {
public:
    explicit HandleTable(std::initializer_list<std::uint16_t> reserved = {}) : slots_(0x10000) {
        reserved_.assign(0x10000, false);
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
        for (int tries = 0; tries < 0x10000; ++tries) {
            std::uint16_t h = next_;
            next_ = static_cast<std::uint16_t>(next_ + 1);
            if (reserved_[h] || slots_[h]) continue;
            slots_[h] = std::move(record);
            ++live_;
            return h;
        }
        return 0;
    }

    Record* find(std::uint16_t h) const { return slots_[h].get(); }

    // Takes the record out; the token becomes stale.
    std::unique_ptr<Record> remove(std::uint16_t h) {
        if (!slots_[h]) return nullptr;
        --live_;
        return std::move(slots_[h]);
    }

    int live() const { return live_; }

    template <typename F> void forEach(F&& f) const {
        for (std::size_t h = 1; h < slots_.size(); ++h)
            if (slots_[h]) f(static_cast<std::uint16_t>(h), *slots_[h]);
    }

private:
    std::vector<std::unique_ptr<Record>> slots_;
    std::vector<bool> reserved_;
    std::uint16_t next_ = 1;
    int live_ = 0;
};

} // namespace platform
