OBJECTIVETEXT
Secure the airfield before the enemy armour arrives from the north east.
; skipped

Hold it.\nThen wait for ~1234relief~0000.
OBJECTIVETEXTEND
NEXTMISSION 5
