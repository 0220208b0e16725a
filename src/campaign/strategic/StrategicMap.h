#pragma once
// The strategic campaign manager: one object, made at game initialisation and
// destroyed at shutdown. Least form until the strategic layer exists.

class StrategicMap {
public:
    StrategicMap();
    // Destroys the nodes and the strategic AI (before the object is freed).
    void Clear();
};

// The one object (null before CreateStrategicMap and after FreeStrategicMap).
StrategicMap* GetStrategicMap();
void CreateStrategicMap();
// Clears and frees the object; tolerates none.
void FreeStrategicMap();
