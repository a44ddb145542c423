import type { StoreApi } from 'zustand';
import type { ServiceApi } from '../service/serviceApi';
import type { AppStore } from './composition';

/** What store actions may use besides the store itself. */
export interface StoreContext {
  api: ServiceApi;
}

export type SetAppState = StoreApi<AppStore>['setState'];
export type GetAppState = StoreApi<AppStore>['getState'];

/** Builds one slice of actions; every slice sees the whole store. */
export type SliceCreator<Actions> = (
  set: SetAppState,
  get: GetAppState,
  context: StoreContext,
) => Actions;
