# What the long ctest entries take, in seconds, measured on two cores with
# the sanitizer build. ctest starts the costliest entries first; on a fresh
# clone it has no times of its own yet, so without these a long entry may
# start last and run alone at the end. Rough figures are enough: refresh them
# when an entry's time changes a lot.
set(entry_costs
  [==[net.NetDivergence]==] 322
  [==[JourneyEndToEnd.HoldTheLineWonByHoldingItsHeadquarters]==] 150
  [==[MissionEditorEndToEnd.AMapAndItsMaskEditedThenPlayed]==] 148
  [==[shell.SaveMenu]==] 133
  [==[MenuNetworkGameEndToEnd.TwoCopiesOnTwoAddressesFindEachOtherFromTheMenuAndPlayToTheEnd]==] 115
  [==[net.NetOutcome]==] 99
  [==[demo.DemoHoldTheLine]==] 97
  [==[net.Sessions/NetMultiPeer]==] 89
  [==[MenuNetworkGameEndToEnd.TheHostsTanksRazeTheJoinersHeadquartersAndTheGameEndsOnBoth]==] 84
  [==[MissionEditorEndToEnd.AnEditedMissionPlaysAndReopensWithNothingLost]==] 83
  [==[net.NetFight]==] 61
  [==[ModelsEndToEnd.EachSideInItsCamouflageAndShadowsOffTakesAwayOnlyTheShadows]==] 60
  [==[AirfieldEndToEnd.APlaneLandsAndTakesOffAgainAndTheSquadStandsByItsTruck]==] 60
  [==[tools.MissionEditorScreen]==] 53
  [==[tools.MapEditorScreen]==] 52
  [==[MissionEditorEndToEnd.TheSnowMissionOpensOnItsTilesetAndStepsRoundThem]==] 50
  [==[shell.DemoMissionEnd]==] 48
  [==[JourneyEndToEnd.HoldTheLineLeftToTheWavesIsLostWithItsHeadquarters]==] 46
  [==[PlayThroughEndToEnd.TheFirstMissionFromTheMenuToTheDebrief]==] 46
  [==[BuildJourneyEndToEnd.TheEngineersRaiseABarracksThatTrainsASquad]==] 45
  [==[ChatEndToEnd.LettersTypedIntoTheChatLineOpenNoAttack]==] 45
  [==[SkirmishGameEndToEnd.FromTheMenuThroughTheDebriefAndTheCreditsBackToTheMenu]==] 45
  [==[shell.DemoMission]==] 45
  [==[shell.ScriptTables]==] 44
  [==[MissionEditorEndToEnd.AMissionSavedUnderANewNameKeepsEveryUnit]==] 40
  [==[WorksEndToEnd.ThePioneersSiteIsDrawnAndGivesWayToItsHangar]==] 40
  [==[shell.ProgramRun]==] 39
  [==[demo.DemoSkirmishLongRun]==] 38
  [==[SavedGameEndToEnd.AMissionSavedFromItsMenuLoadsFromTheMainMenuAfterARestart]==] 37
  [==[ToolsEndToEnd.TheModelViewerSavesAModelUnderANewNameWithItsTexture]==] 35
  [==[ProduceJourneyEndToEnd.ATankOrderedAtTheBarracksRollsOutAndIsSentOff]==] 33
  [==[shell.Debrief]==] 32
  [==[ChatEndToEnd.ALineToAllAndAPrivateLineTypedInPlayReachTheOtherPlayer]==] 32
  [==[ui.ProduceByMouse]==] 30
  [==[MapEditorEndToEnd.WaterShowsAndF12WritesASectorPicture]==] 29
  [==[sim.LongRunDigests]==] 28
  [==[PhaseMessageEndToEnd.TheBridgeMessageOffersThePhasePlanAndTheGamePlaysOn]==] 27
  [==[platform.DataFiles]==] 27
  [==[DebriefEndToEnd.StandingDownShowsTheDebriefAndItsMainMenuButtonLeadsBack]==] 25
  [==[NetworkLobbyEndToEnd.HostAndJoinOnOneMachineListBothPlayersAndReadyStartsTheMap]==] 25
  [==[FirstSightEndToEnd.TheMapShowsBehindTheOpeningBriefing]==] 24
  [==[SaveMenuEndToEnd.SavingFromTheMissionsMenuWritesTheNamedFile]==] 22
  [==[shell.CreditsRoll]==] 21
  [==[SettingsEndToEnd.AVolumeASwitchAndTheResolutionOutliveARestart]==] 21
  [==[FrontEndEndToEnd.TheSouthernFrontShowsExplosionsAndSmoke]==] 20
)
