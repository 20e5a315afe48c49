// A panel's StatusNotifierWatcher and host in small, for the end-to-end
// scripts: it takes org.kde.StatusNotifierWatcher on the session bus, says
// that a host is there, and reads every item that registers as a host
// would, printing what it finds, one line each (flushed, for the script to
// wait on):
//
//   watching                       the name is ours
//   registered NAME                an item registered
//   title TEXT
//   tooltip TITLE|TEXT
//   pixmap WxH BYTES OPAQUE        one icon picture: its size, its byte
//                                  count and how many pixels are not fully
//                                  transparent; written as OUTDIR/icon-W.rgba
//                                  (R, G, B, A bytes) to look at
//   gone NAME                      the item's name left the bus
//
// usage: sni_test_watcher OUTDIR. Ends on SIGTERM, its name going with it.
#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

std::string g_outdir;
std::set<std::string> g_items;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Reads the item's tip, title and icons as a host does.
void readItem(sd_bus* bus, const std::string& service, const std::string& path) {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  char* title = nullptr;
  if (sd_bus_get_property_string(bus, service.c_str(), path.c_str(), kItemInterface, "Title", &error, &title) >= 0) {
    say(std::string("title ") + title);
    free(title);
  }
  sd_bus_error_free(&error);

  sd_bus_message* reply = nullptr;
  if (sd_bus_get_property(bus, service.c_str(), path.c_str(), kItemInterface, "ToolTip", &error, &reply,
                          "(sa(iiay)ss)") >= 0) {
    const char* icon = nullptr;
    const char* tipTitle = nullptr;
    const char* text = nullptr;
    if (sd_bus_message_enter_container(reply, 'r', "sa(iiay)ss") > 0 && sd_bus_message_read(reply, "s", &icon) >= 0 &&
        sd_bus_message_skip(reply, "a(iiay)") >= 0 && sd_bus_message_read(reply, "ss", &tipTitle, &text) >= 0) {
      say(std::string("tooltip ") + tipTitle + "|" + text);
    }
    sd_bus_message_unref(reply);
    reply = nullptr;
  }
  sd_bus_error_free(&error);

  if (sd_bus_get_property(bus, service.c_str(), path.c_str(), kItemInterface, "IconPixmap", &error, &reply,
                          "a(iiay)") >= 0) {
    if (sd_bus_message_enter_container(reply, 'a', "(iiay)") > 0) {
      while (sd_bus_message_enter_container(reply, 'r', "iiay") > 0) {
        int width = 0;
        int height = 0;
        const void* data = nullptr;
        size_t size = 0;
        if (sd_bus_message_read(reply, "ii", &width, &height) < 0 ||
            sd_bus_message_read_array(reply, 'y', &data, &size) < 0) {
          break;
        }
        const auto* argb = static_cast<const unsigned char*>(data);
        size_t opaque = 0;
        std::vector<unsigned char> rgba(size);
        for (size_t i = 0; i + 3 < size; i += 4) {
          opaque += argb[i] != 0;
          rgba[i] = argb[i + 1];
          rgba[i + 1] = argb[i + 2];
          rgba[i + 2] = argb[i + 3];
          rgba[i + 3] = argb[i];
        }
        std::ofstream(g_outdir + "/icon-" + std::to_string(width) + ".rgba", std::ios::binary)
            .write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
        say("pixmap " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(size) + " " +
            std::to_string(opaque));
        sd_bus_message_exit_container(reply);
      }
    }
    sd_bus_message_unref(reply);
  }
  sd_bus_error_free(&error);
}

int onRegister(sd_bus_message* call, void* /*userdata*/, sd_bus_error* /*error*/) {
  const char* argument = nullptr;
  if (sd_bus_message_read(call, "s", &argument) < 0) return -EINVAL;
  // A service name means its /StatusNotifierItem; a path, the caller's.
  const bool isPath = argument[0] == '/';
  const std::string service = isPath ? sd_bus_message_get_sender(call) : argument;
  const std::string path = isPath ? argument : "/StatusNotifierItem";
  const int r = sd_bus_reply_method_return(call, "");
  sd_bus* bus = sd_bus_message_get_bus(call);
  g_items.insert(service);
  say("registered " + service);
  (void)sd_bus_emit_signal(bus, kWatcherPath, kWatcherInterface, "StatusNotifierItemRegistered", "s",
                           service.c_str());
  readItem(bus, service, path);
  return r;
}

int onRegisterHost(sd_bus_message* call, void* /*userdata*/, sd_bus_error* /*error*/) {
  return sd_bus_reply_method_return(call, "");
}

int getProperty(sd_bus* /*bus*/, const char* /*path*/, const char* /*interface*/, const char* property,
                sd_bus_message* reply, void* /*userdata*/, sd_bus_error* /*error*/) {
  if (std::strcmp(property, "IsStatusNotifierHostRegistered") == 0) return sd_bus_message_append(reply, "b", 1);
  if (std::strcmp(property, "ProtocolVersion") == 0) return sd_bus_message_append(reply, "i", 0);
  int r = sd_bus_message_open_container(reply, 'a', "s");
  for (const std::string& item : g_items) {
    if (r >= 0) r = sd_bus_message_append(reply, "s", (item + "/StatusNotifierItem").c_str());
  }
  if (r >= 0) r = sd_bus_message_close_container(reply);
  return r;
}

int onOwnerChanged(sd_bus_message* signal, void* /*userdata*/, sd_bus_error* /*error*/) {
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  if (sd_bus_message_read(signal, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
  if (*newOwner == '\0' && g_items.erase(name) > 0) say(std::string("gone ") + name);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sni_test_watcher OUTDIR\n");
    return 2;
  }
  g_outdir = argv[1];
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    std::fprintf(stderr, "sni_test_watcher: no session bus\n");
    return 1;
  }
  static const sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", onRegister, 0),
      SD_BUS_METHOD("RegisterStatusNotifierHost", "s", "", onRegisterHost, 0),
      SD_BUS_PROPERTY("RegisteredStatusNotifierItems", "as", getProperty, 0, 0),
      SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", getProperty, 0, 0),
      SD_BUS_PROPERTY("ProtocolVersion", "i", getProperty, 0, 0),
      SD_BUS_SIGNAL("StatusNotifierItemRegistered", "s", 0),
      SD_BUS_SIGNAL("StatusNotifierItemUnregistered", "s", 0),
      SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
      SD_BUS_VTABLE_END};
  if (sd_bus_add_object_vtable(bus, nullptr, kWatcherPath, kWatcherInterface, kVtable, nullptr) < 0 ||
      sd_bus_match_signal(bus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameOwnerChanged", onOwnerChanged, nullptr) < 0 ||
      sd_bus_request_name(bus, kWatcherName, 0) < 0) {
    std::fprintf(stderr, "sni_test_watcher: cannot take %s\n", kWatcherName);
    return 1;
  }
  say("watching");
  (void)sd_bus_emit_signal(bus, kWatcherPath, kWatcherInterface, "StatusNotifierHostRegistered", "");
  for (;;) {
    const int r = sd_bus_process(bus, nullptr);
    if (r < 0) return 1;
    if (r > 0) continue;
    if (sd_bus_wait(bus, UINT64_MAX) < 0) return 1;
  }
}
