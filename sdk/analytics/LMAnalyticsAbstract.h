// sdk/analytics/LMAnalyticsAbstract.h — the base of the analytics back-end modules (children of
// the analytics family) and the texts of their shared log lines.
//
// At creation a back end subscribes to the LMAnalytics facade, in this order:
//   Initialisation     log "Initialization started", then Initialize()
//   ProgressionEvent   LogProgression, then ProgressionEvent()
//   DesignEventSimple  LogDesign, then DesignEventSimple()
//   DesignEventDictio  LogDesignDictio, then DesignEventDictio()
//   AdEvent            AdEvent() (no log line)
// A back end that is not ready drops a report with a warning; the others still receive it.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/analytics/LMAnalytics.h"
#include "sdk/modules/LMModuleTemplate.h"

namespace sdk {

// An event value as text: the shortest form that reads back as the same float ("0", "2.5").
std::string FormatEventValue(float value);
// "Progression Event triggered : { Complete ; level_3 ;  ; 120}"
std::string ProgressionLogLine(LevelStatus status, const std::string& level, const std::string& subLevel, std::int32_t score);
// "Design Event triggered : {id ; 2.5}"
std::string DesignLogLine(const std::string& eventId, float eventValue);
// "Design Event triggered : {id ; {a: b} ; 2.5}" (the map's text is empty when it has no field)
std::string DesignDictioLogLine(const std::string& eventId, const CustomFields& customFields, float eventValue);

template <class T>
class LMAnalyticsAbstract : public LMModuleChild<T> {
public:
    virtual void ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                  std::int32_t score) = 0;
    virtual void DesignEventSimple(const std::string& eventId, float eventValue) = 0;
    virtual void DesignEventDictio(const std::string& eventId, const CustomFields& customFields, float eventValue) = 0;
    virtual void AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName, const std::string& adPlacement) = 0;

protected:
    void InitializeCallbacks() override {
        LMSubscriptions& s = this->subscriptions;
        s.Add(LMAnalytics::Initialisation, [this] { this->Log("Initialization started"); });
        s.Add(LMAnalytics::Initialisation, [this] { this->Initialize(); });
        s.Add(LMAnalytics::ProgressionEvent, [this](LevelStatus st, const std::string& l, const std::string& sl, std::int32_t sc) {
            LogProgression(st, l, sl, sc);
        });
        s.Add(LMAnalytics::ProgressionEvent, [this](LevelStatus st, const std::string& l, const std::string& sl, std::int32_t sc) {
            ProgressionEvent(st, l, sl, sc);
        });
        s.Add(LMAnalytics::DesignEventSimple, [this](const std::string& id, float v) { LogDesign(id, v); });
        s.Add(LMAnalytics::DesignEventSimple, [this](const std::string& id, float v) { DesignEventSimple(id, v); });
        s.Add(LMAnalytics::DesignEventDictio,
              [this](const std::string& id, const CustomFields& f, float v) { LogDesignDictio(id, f, v); });
        s.Add(LMAnalytics::DesignEventDictio,
              [this](const std::string& id, const CustomFields& f, float v) { DesignEventDictio(id, f, v); });
        s.Add(LMAnalytics::AdEvent, [this](AdAction a, AdType t, const std::string& n, const std::string& p) { AdEvent(a, t, n, p); });
    }

    void LogProgression(LevelStatus status, const std::string& level, const std::string& subLevel, std::int32_t score) const {
        this->Log(ProgressionLogLine(status, level, subLevel, score));
    }
    void LogDesign(const std::string& eventId, float eventValue) const { this->Log(DesignLogLine(eventId, eventValue)); }
    void LogDesignDictio(const std::string& eventId, const CustomFields& customFields, float eventValue) const {
        this->Log(DesignDictioLogLine(eventId, customFields, eventValue));
    }
};

}  // namespace sdk
