// Auto-inform with the running agent's settings and services.
#include "AUInform.h"

bool PerformAutoInform() {
  AgentSettings settings = OwnAgentSettings();
  return PerformAutoInform(settings, SystemAUServicesDL());
}
