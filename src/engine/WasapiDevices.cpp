/*
 * Opens the system's default output as an event-driven float stream and passes device changes on
 * as Win32 events. WasapiDevices holds the enumerator and makes a WasapiEndpoint for each
 * openDefault(); the caller then asks padding() for the fill level and hands write() no more than
 * the free part. Notices arrive on threads of the system's own, so NotificationClient only sets
 * events there, and the reopening is left to whoever waits on them.
 */
#include "engine/WasapiDevices.h"

#include <windows.h>
// The COM headers after windows.h.
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <atomic>
#include <cstring>

namespace larkspin::engine {
namespace {

// Endpoint buffer: 100 ms, in the 100-nanosecond units WASAPI counts in.
// Shorter ones gave audible gaps on two busy cores.
constexpr REFERENCE_TIME kBufferDuration = 100 * 10'000;
constexpr WORD kChannels = 2;

// Owns one reference to a COM object.
template <typename T>
class ComRef {
 public:
  // Copying is deleted because two holders would release the same reference twice.
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (object_ != nullptr) object_->Release();
  }
  [[nodiscard]] T* get() const { return object_; }
  [[nodiscard]] T* operator->() const { return object_; }
  // For calls that hand out a new reference.
  [[nodiscard]] void** out() { return reinterpret_cast<void**>(&object_); }
  // Both out functions expose the raw pointer without releasing what it holds, so they are meant
  // for an empty ComRef; a second use would leak the first object.
  [[nodiscard]] T** typedOut() { return &object_; }

 private:
  T* object_ = nullptr;
};

// Keeps a vanished device apart from every other failure. Any success code counts as Ok, not S_OK
// alone.
[[nodiscard]] EndpointStatus statusOf(HRESULT result) {
  if (SUCCEEDED(result)) return EndpointStatus::Ok;
  return result == AUDCLNT_E_DEVICE_INVALIDATED ? EndpointStatus::Invalidated : EndpointStatus::Failed;
}

class WasapiEndpoint final : public RenderEndpoint {
 public:
  // The stream is stopped while both interfaces are still held; the members then go in reverse
  // order, render_ before client_. The client is null when Activate failed, hence the test.
  ~WasapiEndpoint() override {
    if (client_.get() != nullptr) (void)client_->Stop();
  }

  // Opens `device`; false when it refuses.
  [[nodiscard]] bool open(IMMDevice* device, std::uint32_t rate, HANDLE bufferEvent) {
    // The order of the steps matters: Initialize must succeed before the event, the buffer size
    // and the render service can be had, and Start refuses an event-driven stream that has no
    // event set. A failure at any step leaves cleaning up to the destructor.
    if (FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, client_.out()))) return false;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format.nChannels = kChannels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 32;
    // Two channels of 32 bits make 8 bytes a frame, so 48000 Hz gives 384000 bytes a second.
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    // Where the system mixes at another rate, it may convert for us.
    const DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK;
    const DWORD convert = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
    // The plain format is tried first, and conversion is asked for only when that fails. The
    // period argument stays 0, as shared mode requires.
    if (FAILED(client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, kBufferDuration, 0, &format, nullptr)) &&
        FAILED(client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags | convert, kBufferDuration, 0, &format, nullptr)))
      return false;
    if (FAILED(client_->SetEventHandle(bufferEvent))) return false;
    // The size granted may differ from the one asked for, so the real one is read back; callers
    // work out the free space from it.
    if (FAILED(client_->GetBufferSize(&bufferFrames_)) || bufferFrames_ == 0) return false;
    if (FAILED(client_->GetService(__uuidof(IAudioRenderClient), render_.out()))) return false;
    return SUCCEEDED(client_->Start());
  }

  std::uint32_t bufferFrames() const override { return bufferFrames_; }

  // On failure frames is still set, normally to 0, so the status has to be looked at before the
  // number is used.
  EndpointStatus padding(std::uint32_t& frames) override {
    UINT32 padding = 0;
    const HRESULT result = client_->GetCurrentPadding(&padding);
    frames = padding;
    return statusOf(result);
  }

  // Expects whole stereo frames that fit the free space: with 4800 frames of buffer and 4000 of
  // padding, at most 800. GetBuffer refuses more, and nothing is written then.
  EndpointStatus write(std::span<const float> samples) override {
    const auto frames = static_cast<UINT32>(samples.size() / kChannels);
    if (frames == 0) return EndpointStatus::Ok;
    BYTE* data = nullptr;
    if (const HRESULT got = render_->GetBuffer(frames, &data); FAILED(got)) return statusOf(got);
    std::memcpy(data, samples.data(), static_cast<std::size_t>(frames) * kChannels * sizeof(float));
    // Every successful GetBuffer must be paired with a ReleaseBuffer of the same count; this is
    // what hands the frames to the device.
    return statusOf(render_->ReleaseBuffer(frames, 0));
  }

 private:
  ComRef<IAudioClient> client_;
  ComRef<IAudioRenderClient> render_;
  UINT32 bufferFrames_ = 0;
};

// Turns the system's device notices into the two events the sink watches.
// It lives inside WasapiDevices, registered from watch() until that goes,
// so its reference count only answers COM. (COM interfaces have no virtual
// destructor: their objects are released, never deleted through them.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class NotificationClient final : public IMMNotificationClient {
 public:
  // To be called before registration, since a notice may come on another thread as soon as the
  // client is registered.
  void setEvents(HANDLE defaultChanged, HANDLE devicesChanged) {
    defaultChanged_ = defaultChanged;
    devicesChanged_ = devicesChanged;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, __uuidof(IMMNotificationClient))) {
      *object = static_cast<IMMNotificationClient*>(this);
      // COM's rule: a pointer handed out through QueryInterface carries a reference of its own,
      // which the receiver releases.
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // Reaching zero deletes nothing, because the object is a member of WasapiDevices and not on the
  // heap by itself.
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR /*device*/) override {
    // The system sends one notice per role, so a single switch may bring several. Only the flow
    // and role that openDefault() asks for set the event.
    if (flow == eRender && role == eConsole) SetEvent(defaultChanged_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR /*device*/) override { return devicesChanged(); }
  HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR /*device*/) override { return devicesChanged(); }
  HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR /*device*/, DWORD /*state*/) override {
    return devicesChanged();
  }
  HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR /*device*/, const PROPERTYKEY /*key*/) override {
    return S_OK;
  }

 private:
  HRESULT devicesChanged() {
    SetEvent(devicesChanged_);
    return S_OK;
  }

  // Starts at 1 for the owner; atomic because COM may count from several threads.
  std::atomic<ULONG> references_{1};
  HANDLE defaultChanged_ = nullptr;
  HANDLE devicesChanged_ = nullptr;
};
#pragma GCC diagnostic pop

// Must be destroyed before its thread leaves COM, as it releases the enumerator and unregisters
// the client through it.
class WasapiDevices final : public RenderDevices {
 public:
  [[nodiscard]] bool create() {
    return SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                      __uuidof(IMMDeviceEnumerator), enumerator_.out()));
  }

  ~WasapiDevices() override {
    if (watching_) (void)enumerator_->UnregisterEndpointNotificationCallback(&client_);
  }

  std::unique_ptr<RenderEndpoint> openDefault(std::uint32_t rate, HANDLE bufferEvent) override {
    ComRef<IMMDevice> device;
    // Fails when there is no output device at present. The caller gets null for that as for a
    // device that refuses, and may simply try again later.
    if (FAILED(enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, device.typedOut()))) return nullptr;
    auto endpoint = std::make_unique<WasapiEndpoint>();
    if (!endpoint->open(device.get(), rate, bufferEvent)) return nullptr;
    return endpoint;
  }

  void watch(HANDLE defaultChanged, HANDLE devicesChanged) override {
    // Only the first successful call counts: later ones return here and leave the events as they
    // are. After a failed registration watching_ stays false, so another call tries again and the
    // destructor unregisters nothing.
    if (watching_) return;
    client_.setEvents(defaultChanged, devicesChanged);
    watching_ = SUCCEEDED(enumerator_->RegisterEndpointNotificationCallback(&client_));
  }

 private:
  ComRef<IMMDeviceEnumerator> enumerator_;
  NotificationClient client_;  // before nothing that could call it after it goes: unregistered first
  bool watching_ = false;
};

}  // namespace

std::unique_ptr<RenderDevices> openWasapiDevices() {
  auto devices = std::make_unique<WasapiDevices>();
  if (!devices->create()) return nullptr;
  return devices;
}

}  // namespace larkspin::engine
