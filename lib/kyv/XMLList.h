#pragma once
// The owning list of a line-XML element's children or value lines, in order, found by position.
// Items live in chunks that double in size: a large document costs a few allocations per element
// instead of several per line, and an item's address stays valid while the list grows (callers
// keep the pointers AddNode and AddAttribute give while they add more).
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

template <class T, uint32_t FirstChunk>
class TXMLList {
public:
    TXMLList() = default;
    TXMLList(const TXMLList&) = delete;
    TXMLList& operator=(const TXMLList&) = delete;
    ~TXMLList() { vClear(); }

    uint32_t u32GetCount() const { return count_; }

    // Null when out of range.
    T* pGetAt(uint32_t index) const
    {
        if (index >= count_)
            return nullptr;
        Chunk* chunk = first_;
        while (index >= chunk->capacity) {
            index -= chunk->capacity;
            chunk = chunk->next;
        }
        return chunk->Items() + index;
    }

    // Appends an item made from args; returns it.
    template <class... Args>
    T* Add(Args&&... args)
    {
        if (last_ == nullptr || last_->used == last_->capacity)
            AddChunk();
        T* item = new (last_->Items() + last_->used) T(std::forward<Args>(args)...);
        ++last_->used;
        ++count_;
        return item;
    }

    // Every item in order.
    template <class Visit>
    void ForEach(const Visit& visit) const
    {
        for (Chunk* chunk = first_; chunk != nullptr; chunk = chunk->next)
            for (uint32_t i = 0; i < chunk->used; ++i)
                visit(chunk->Items()[i]);
    }

    // The first item for which match is true; null when there is none.
    template <class Match>
    T* Find(const Match& match) const
    {
        for (Chunk* chunk = first_; chunk != nullptr; chunk = chunk->next)
            for (uint32_t i = 0; i < chunk->used; ++i)
                if (match(chunk->Items()[i]))
                    return chunk->Items() + i;
        return nullptr;
    }

    // Destroys the items in order.
    void vClear()
    {
        Chunk* chunk = first_;
        first_ = last_ = nullptr;
        count_ = 0;
        while (chunk != nullptr) {
            Chunk* next = chunk->next;
            for (uint32_t i = 0; i < chunk->used; ++i)
                chunk->Items()[i].~T();
            chunk->~Chunk();
            ::operator delete(chunk);
            chunk = next;
        }
    }

    void Swap(TXMLList& other) noexcept
    {
        std::swap(first_, other.first_);
        std::swap(last_, other.last_);
        std::swap(count_, other.count_);
    }

private:
    // A header followed by room for capacity items.
    struct alignas(alignof(T) > 16 ? alignof(T) : 16) Chunk {
        Chunk* next = nullptr;
        uint32_t capacity = 0;
        uint32_t used = 0;

        T* Items() { return reinterpret_cast<T*>(this + 1); }
    };

    void AddChunk()
    {
        uint32_t capacity = FirstChunk;
        if (last_ != nullptr)
            capacity = last_->capacity < (1u << 30) ? last_->capacity * 2 : last_->capacity;
        auto* chunk = new (::operator new(sizeof(Chunk) + sizeof(T) * static_cast<size_t>(capacity))) Chunk();
        chunk->capacity = capacity;
        if (last_ == nullptr)
            first_ = chunk;
        else
            last_->next = chunk;
        last_ = chunk;
    }

    Chunk* first_ = nullptr;
    Chunk* last_ = nullptr;
    uint32_t count_ = 0;
};
