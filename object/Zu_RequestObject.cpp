// Zu_RequestObject: state changes decided in one atomic step, deliveries to a snapshot of the
// receivers taken under the request's lock and made outside it; the receivers and their items.
#include "object/Zu_RequestObject.h"

#include "foundation/Zu_StrUtil.h"
#include "object/Zu_QueueManager.h"

// A request moves through its states by atomic compare-and-exchange, and the thread that wins a
// change makes the matching receiver calls. FireResponse decides whether a code is accepted and
// delivered; Deliver then calls the main receiver first, followed by the additional ones.
// Receivers can collect the response items under their own lock. Neither the request's lock nor a
// receiver's is held during the callbacks, so handlers may call back into these objects. Codes
// that finish a request also notify the owning queue manager, if there is one.
static const char s_typeNameResponseItem[] = "ResponseItem";
static const char s_typeNameResponseItemArray[] = "ResponseItemArray";
static const char s_typeNameResponseObject[] = "ResponseObject";
static const char s_typeNameResponseObjectArray[] = "ResponseObjectArray";
static const char s_typeNameRequestObject[] = "RequestObject";
static const char s_typeNameRequestObjectArray[] = "RequestObjectArray";

// Defines the type name and a type code equal to that name's address. NAME must be a static array
// and not a literal, whose address could differ between uses.
#define ZU_QUEUE_ARRAY_IDENTITY(CLASS, NAME)                                                       \
    const char* CLASS::_TypeName() noexcept { return NAME; }                                      \
    ZuTypeCode CLASS::_TypeCode() noexcept { return reinterpret_cast<ZuTypeCode>(NAME); }

ZU_IMPLEMENT_TYPE_IDENTITY(Zu_ResponseItem, Zu_Object, s_typeNameResponseItem)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_ResponseObject, Zu_Object, s_typeNameResponseObject)
ZU_IMPLEMENT_TYPE_IDENTITY(Zu_RequestObject, Zu_Object, s_typeNameRequestObject)
ZU_QUEUE_ARRAY_IDENTITY(Zu_ResponseItemArrayObject, s_typeNameResponseItemArray)
ZU_QUEUE_ARRAY_IDENTITY(Zu_ResponseObjectArrayObject, s_typeNameResponseObjectArray)
ZU_QUEUE_ARRAY_IDENTITY(Zu_RequestObjectArrayObject, s_typeNameRequestObjectArray)

namespace {

// What a code does: the receiver call, whether items are stored, whether the done hook follows.
struct CodeRow {
    // One row per code that can be delivered. A new code needs a row here and a case in Call,
    // whose default would otherwise treat it as a cancel.
    int32_t code;
    bool stores;
    bool done;
};
const CodeRow s_codeRows[] = {
    {ZU_RESPONSE_START, false, false},   {ZU_RESPONSE_PROCESS, true, false},
    {ZU_RESPONSE_END, true, true},       {ZU_RESPONSE_TIMEOUT, false, false},
    {ZU_RESPONSE_ERROR, true, true},     {ZU_RESPONSE_TERMINATE, false, true},
    {ZU_RESPONSE_CANCEL, false, true},
};

const CodeRow* RowOf(int32_t code)
{
    for (const CodeRow& row : s_codeRows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

// A timeout is not final: the state can still change after it.
bool IsFinal(int32_t state)
{
    return state == ZU_RESPONSE_END || state == ZU_RESPONSE_ERROR || state == ZU_RESPONSE_TERMINATE ||
           state == ZU_RESPONSE_CANCEL;
}

// Judges the state before the change. A start is delivered from state 0 alone, so a repeated start
// reaches nobody; the other codes need a request that has started or is in process.
bool Deliverable(int32_t state, int32_t code)
{
    if (!RowOf(code))
        return false;
    if (code == ZU_RESPONSE_START)
        return state == 0;
    return state == ZU_RESPONSE_START || state == ZU_RESPONSE_PROCESS;
}

int32_t Call(Zu_ResponseObject* receiver, int32_t code, Zu_ResponseItem* item)
{
    switch (code) {
    case ZU_RESPONSE_START: return receiver->OnStartResponse();
    case ZU_RESPONSE_PROCESS: return receiver->OnProcess(item);
    case ZU_RESPONSE_END: return receiver->OnEndResponse(item);
    case ZU_RESPONSE_TIMEOUT: return receiver->OnTimeout();
    case ZU_RESPONSE_ERROR: return receiver->OnError(item);
    case ZU_RESPONSE_TERMINATE: return receiver->OnTerminate();
    // Cancel is the code left for the default, because Deliver rejects codes without a row before
    // calling this.
    default: return receiver->OnCancel();
    }
}

}  // namespace

// ---- Zu_ResponseObject ----

Zu_ResponseObject::~Zu_ResponseObject()
{
    m_items.Release();
}

void Zu_ResponseObject::FromObject(const Zu_Object* source)
{
    if (!source || source == this || !source->IsInstanceOf(_TypeCode()))
        return;
    const Zu_ResponseObject* other = static_cast<const Zu_ResponseObject*>(source);
    Zu_ObjectPtr shared;
    {
        // The two locks are taken one after the other and not nested, so two objects copying from
        // each other cannot block one another. Both objects then share one item list, and items
        // added later through either show up in both.
        std::lock_guard<std::mutex> hold(other->m_lock);
        shared = other->m_items;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_items.Assign(shared);
}

int32_t Zu_ResponseObject::OnStartResponse() { return 0; }
int32_t Zu_ResponseObject::OnProcess(Zu_ResponseItem*) { return 0; }
int32_t Zu_ResponseObject::OnEndResponse(Zu_ResponseItem*) { return 0; }
int32_t Zu_ResponseObject::OnTerminate() { return 0; }
int32_t Zu_ResponseObject::OnCancel() { return 0; }
int32_t Zu_ResponseObject::OnError(Zu_ResponseItem*) { return 0; }
int32_t Zu_ResponseObject::OnTimeout() { return 0; }

int32_t Zu_ResponseObject::AddResponse(Zu_ResponseItem* item)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Zu_ResponseItemArrayObject* items = ZuMakeOnFirstUse<Zu_ResponseItemArrayObject>(m_items);
    // Returns the item's position, or -1 when the list could not be made.
    return items ? items->GetBody().Add(item) : -1;
}

int32_t Zu_ResponseObject::GetItemCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const Zu_ResponseItemArrayObject* items = static_cast<const Zu_ResponseItemArrayObject*>(m_items.GetPtr());
    return items ? items->GetCount() : 0;
}

Zu_ObjectPtr Zu_ResponseObject::GetItem(int32_t index) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    const Zu_ResponseItemArrayObject* items = static_cast<const Zu_ResponseItemArrayObject*>(m_items.GetPtr());
    // The counted pointer is made under the lock, so the item stays alive for the caller even if
    // the list lets go of it afterwards.
    return Zu_ObjectPtr(items ? items->GetAt(index) : nullptr);
}

// ---- Zu_RequestObject ----

Zu_RequestObject::~Zu_RequestObject()
{
    int32_t state = m_state.load(std::memory_order_acquire);
    // A request that is dropped while started or in process is cancelled, so its receivers learn
    // of its end. One that has not started, or has already ended, goes silently. A failed exchange
    // reloads state, and the loop tests it again.
    while (state == ZU_RESPONSE_START || state == ZU_RESPONSE_PROCESS) {
        if (m_state.compare_exchange_weak(state, ZU_RESPONSE_CANCEL)) {
            // Calls Deliver directly because the state is already CANCEL: FireResponse would take
            // it as final and do nothing. This must come before the receivers are released below.
            Deliver(ZU_RESPONSE_CANCEL, nullptr);
            break;
        }
    }
    m_additional.Release();
    m_receiver.Release();
}

void Zu_RequestObject::FromObject(const Zu_Object* source)
{
    if (!source || source == this || !source->IsInstanceOf(_TypeCode()))
        return;
    const Zu_RequestObject* other = static_cast<const Zu_RequestObject*>(source);
    Zu_ObjectPtr receiver, additional;
    {
        std::lock_guard<std::mutex> hold(other->m_lock);
        receiver = other->m_receiver;
        additional = other->m_additional;
    }
    m_tag = other->m_tag;
    // A copy of a finished request is finished too and will not deliver further codes. The owner
    // is not copied, so the copy has to be given its own.
    m_state.store(other->GetState(), std::memory_order_release);
    std::lock_guard<std::mutex> hold(m_lock);
    m_receiver.Assign(receiver);
    m_additional.Assign(additional);
}

int32_t Zu_RequestObject::AddResponse(Zu_ResponseObject* receiver)
{
    // Additional receivers are accepted only when the request allows several; otherwise the caller
    // gets -1 and nothing is stored.
    if (!GetMultiple())
        return -1;
    std::lock_guard<std::mutex> hold(m_lock);
    Zu_ResponseObjectArrayObject* list = ZuMakeOnFirstUse<Zu_ResponseObjectArrayObject>(m_additional);
    return list ? list->GetBody().Add(receiver) : -1;
}

void Zu_RequestObject::SetReceiver(Zu_ResponseObject* receiver)
{
    Zu_ObjectPtr old;
    std::lock_guard<std::mutex> hold(m_lock);
    old = m_receiver;  // released after the lock: the old receiver's release may run host code
    m_receiver.Assign(receiver);
}

Zu_ObjectPtr Zu_RequestObject::GetReceiver() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The copy is made under the lock, so the receiver stays valid for the caller even if
    // SetReceiver replaces it right after.
    return m_receiver;
}

int32_t Zu_RequestObject::GetAdditionalCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_additional.IsNull() ? 0 : static_cast<const Zu_ResponseObjectArrayObject*>(m_additional.GetPtr())->GetCount();
}

int32_t Zu_RequestObject::FireResponse(int32_t code, Zu_ResponseItem* item)
{
    int32_t state = m_state.load(std::memory_order_acquire);
    bool deliver;
    do {
        // The first final code wins. If END and CANCEL are fired together on a request in process,
        // one changes the state and the other then finds it final and returns 0.
        if (IsFinal(state))
            return 0;
        // Worked out again after each failed exchange, which reloads state, so the decision
        // matches the state that was really replaced.
        deliver = Deliverable(state, code);
    } while (!m_state.compare_exchange_weak(state, code, std::memory_order_acq_rel));
    // An undelivered code still changes the state. TERMINATE on a request in state 0 calls no
    // receiver, but a START fired afterwards finds the request final and is ignored.
    return deliver ? Deliver(code, item) : 0;
}

int32_t Zu_RequestObject::Deliver(int32_t code, Zu_ResponseItem* item)
{
    const CodeRow* row = RowOf(code);
    // A snapshot, each receiver held: handlers may add receivers or drop this request's own.
    Zu_ObjectPtr mainHold;
    Zu_ObjectArrayObject* snapshot = nullptr;
    Zu_ObjectPtr snapshotHold;
    bool multiple = GetMultiple() != 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        mainHold = m_receiver;
        if (multiple && !m_additional.IsNull()) {
            snapshot = new Zu_ResponseObjectArrayObject();
            if (snapshot) {
                snapshotHold.Assign(snapshot);
                // Copies the entries, so receivers added during the calls below do not get this
                // response.
                snapshot->GetBody().CopyFrom(&static_cast<Zu_ObjectArrayObject*>(m_additional.GetPtr())->GetBody());
            }
        }
    }
    Zu_ResponseObject* main = static_cast<Zu_ResponseObject*>(mainHold.GetPtr());
    // Without a main receiver nothing is delivered, not even to the additional ones, and the owner
    // is not notified.
    if (!row || !main)
        return 0;
    // Keeps the item alive through all the calls, even if a handler drops the reference the caller
    // relied on.
    Zu_ObjectPtr itemHold(item);
    Zu_QueueManager* owner = GetOwner();
    auto deliverTo = [&](Zu_ResponseObject* receiver, bool store) {
        // The code is set before the item is stored or passed on, so a receiver can read from the
        // item what it stands for.
        if (item)
            item->SetCode(code);
        if (row->stores && item && store)
            receiver->AddResponse(item);
        int32_t result = Call(receiver, code, item);
        // Runs once per receiver called: a main receiver and two additional ones give three
        // notifications for one END.
        if (row->done && owner)
            owner->QueueManagerOnRequestDone(this);
        return result;
    };
    // The main receiver stores the item only when the request allows several receivers; otherwise
    // it just gets it as an argument. Additional receivers store it whenever the code's row says
    // so.
    int32_t result = deliverTo(main, multiple);
    if (snapshot) {
        for (int32_t i = 0; i < snapshot->GetCount(); ++i) {
            Zu_Object* receiver = snapshot->GetAt(i);
            // The last receiver called decides the result: if the main one returns 1 and the last
            // additional one 0, the caller gets 0. Null entries and objects of other types are
            // passed over.
            if (receiver && receiver->IsInstanceOf(Zu_ResponseObject::_TypeCode()))
                result = deliverTo(static_cast<Zu_ResponseObject*>(receiver), true);
        }
    }
    return result;
}
