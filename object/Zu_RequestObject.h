// Zu_RequestObject: a request of the queue and the objects that hear of its progress: response
// receivers (Zu_ResponseObject), the items they receive (Zu_ResponseItem), and their arrays.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "object/Zu_Object.h"
#include "object/Zu_TypeIdentity.h"
#include "object/Zu_ObjectArray.h"
#include "object/Zu_ObjectPtr.h"
#include "platform/Zu_Platform.h"

class Zu_QueueManager;

// Codes of FireResponse.
constexpr int32_t ZU_RESPONSE_START = 2;
constexpr int32_t ZU_RESPONSE_PROCESS = 4;
constexpr int32_t ZU_RESPONSE_END = 1;
constexpr int32_t ZU_RESPONSE_TIMEOUT = 9;
constexpr int32_t ZU_RESPONSE_ERROR = -1;
constexpr int32_t ZU_RESPONSE_TERMINATE = -999;
constexpr int32_t ZU_RESPONSE_CANCEL = -9;

// The typed object arrays of the queue: their own type name, the element class's name as item
// type, then "ObjectArray" and "ArrayBase".
template <class DERIVED>
class Zu_QueueArrayT : public Zu_ObjectArrayObject {
public:
    const char* GetTypeName() const override { return DERIVED::_TypeName(); }
    int IsInstanceOf(ZuTypeCode typeCode) const override
    {
        return typeCode == DERIVED::_TypeCode() ? 1 : Zu_ObjectArrayObject::IsInstanceOf(typeCode);
    }
    int IsInstanceOf(const char* typeName) const override
    {
        return zu_nullstrcmp(typeName, DERIVED::_TypeName()) == 0 ? 1 : Zu_ObjectArrayObject::IsInstanceOf(typeName);
    }
    const char* GetItemTypeName() const override { return DERIVED::_ItemTypeName(); }
};

// One unit of response data; hosts derive from it to carry theirs.
class ZU_API Zu_ResponseItem : public Zu_Object {
public:
    ZU_DECLARE_TYPE_IDENTITY()  // "ResponseItem"

    // The code it was last fired with (0 before).
    int32_t GetCode() const { return m_code.load(std::memory_order_relaxed); }
    void SetCode(int32_t code) { m_code.store(code, std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_code{0};
};

class ZU_API Zu_ResponseItemArrayObject : public Zu_QueueArrayT<Zu_ResponseItemArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "ResponseItemArray"
    static ZuTypeCode _TypeCode() noexcept;
    static const char* _ItemTypeName() noexcept { return Zu_ResponseItem::_TypeName(); }
};

// A receiver of a request's progress. The handlers run on the thread that fires (a worker, or
// the thread clearing or stopping the queue) and return 0 by default.
class ZU_API Zu_ResponseObject : public Zu_Object {
public:
    ~Zu_ResponseObject() override;

    ZU_DECLARE_TYPE_IDENTITY()  // "ResponseObject"
    // Shares the received items of another response object (one list, two holders).
    void FromObject(const Zu_Object* source) override;

    virtual int32_t OnStartResponse();
    virtual int32_t OnProcess(Zu_ResponseItem* item);
    virtual int32_t OnEndResponse(Zu_ResponseItem* item);
    virtual int32_t OnTerminate();
    virtual int32_t OnCancel();
    virtual int32_t OnError(Zu_ResponseItem* item);
    virtual int32_t OnTimeout();

    // Appends item (one reference) to the received items; its index, or -1.
    int32_t AddResponse(Zu_ResponseItem* item);
    int32_t GetItemCount() const;
    // The received item at index (a new reference for the caller's holder), or null.
    Zu_ObjectPtr GetItem(int32_t index) const;

private:
    mutable std::mutex m_lock;
    Zu_ObjectPtr m_items;  // Zu_ResponseItemArrayObject, made on first use
};

class ZU_API Zu_ResponseObjectArrayObject : public Zu_QueueArrayT<Zu_ResponseObjectArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "ResponseObjectArray"
    static ZuTypeCode _TypeCode() noexcept;
    static const char* _ItemTypeName() noexcept { return Zu_ResponseObject::_TypeName(); }
};

// A request: its state is the last code fired, and its receivers hear each code by the table
// of FireResponse. Start needs state 0; progress, end, timeout, error, termination and
// cancellation need state 2 or 4. Once an end, error, termination or cancellation has been
// delivered the state stays: each receiver hears at most one of them, whichever thread fires.
class ZU_API Zu_RequestObject : public Zu_Object {
public:
    Zu_RequestObject() noexcept {}
    // In state 2 or 4 the receivers hear OnCancel (each followed by the owner's done hook).
    ~Zu_RequestObject() override;

    ZU_DECLARE_TYPE_IDENTITY()  // "RequestObject"
    // Copies tag, state, the main receiver and the additional receivers of another request.
    void FromObject(const Zu_Object* source) override;

    // Appends an additional receiver (one reference); its index, or -1 when multiple is 0.
    virtual int32_t AddResponse(Zu_ResponseObject* receiver);

    // Delivers code to the main receiver and, with multiple set, to each additional one: start
    // OnStartResponse, progress OnProcess, end OnEndResponse, timeout OnTimeout, error OnError,
    // terminate OnTerminate, cancel OnCancel. Progress, end and error store the item in the
    // receivers (the main one only with multiple set); end, error, terminate and cancel are
    // followed by the owner's QueueManagerOnRequestDone per receiver. Without a main receiver
    // nothing is delivered. The state becomes code unless it is final. Returns the last
    // receiver's result (0 when none was called).
    int32_t FireResponse(int32_t code, Zu_ResponseItem* item);

    int32_t GetState() const { return m_state.load(std::memory_order_acquire); }
    int32_t GetTag() const { return m_tag; }
    void SetTag(int32_t tag) { m_tag = tag; }
    int GetMultiple() const { return m_multiple.load(std::memory_order_relaxed); }
    void SetMultiple(int multiple) { m_multiple.store(multiple, std::memory_order_relaxed); }
    // The main receiver (one reference held); null to clear.
    void SetReceiver(Zu_ResponseObject* receiver);
    Zu_ObjectPtr GetReceiver() const;
    int32_t GetAdditionalCount() const;
    // The manager whose done hook is called; not counted.
    void SetOwner(Zu_QueueManager* owner) { m_owner.store(owner, std::memory_order_release); }
    Zu_QueueManager* GetOwner() const { return m_owner.load(std::memory_order_acquire); }

private:
    int32_t Deliver(int32_t code, Zu_ResponseItem* item);

    int32_t m_tag = -1;
    std::atomic<int32_t> m_state{0};
    std::atomic<int> m_multiple{1};
    mutable std::mutex m_lock;  // the receivers
    Zu_ObjectPtr m_receiver;    // Zu_ResponseObject
    Zu_ObjectPtr m_additional;  // Zu_ResponseObjectArrayObject, made on first AddResponse
    std::atomic<Zu_QueueManager*> m_owner{nullptr};
};

class ZU_API Zu_RequestObjectArrayObject : public Zu_QueueArrayT<Zu_RequestObjectArrayObject> {
public:
    static const char* _TypeName() noexcept;  // "RequestObjectArray"
    static ZuTypeCode _TypeCode() noexcept;
    static const char* _ItemTypeName() noexcept { return Zu_RequestObject::_TypeName(); }
};
