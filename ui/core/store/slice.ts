import type { StoreApi, UseBoundStore } from 'zustand';
import type { ServiceApi } from '../service/serviceApi';
import type { AppState } from './state';

/**
 * The whole store: the shared fields plus every slice's actions. Each slice adds its actions to
 * this interface from its own module (`declare module` beside its creator), so everything that
 * names the store can do so without importing the features that fill it.
 */
// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- filled in by the slices
export interface AppStore extends AppState {}

/** The store as a hook with its API attached, as React views and services receive it. */
export type AppStoreHook = UseBoundStore<StoreApi<AppStore>>;

/** What store actions may use besides the store itself. */
export interface StoreContext {
  api: ServiceApi;
  /** The store as it was created, before anything saved was laid over it. */
  initialState(): AppStore;
}

export type SetAppState = StoreApi<AppStore>['setState'];
export type GetAppState = StoreApi<AppStore>['getState'];

/** Builds one slice of actions; every slice sees the whole store. */
export type SliceCreator<Actions> = (
  set: SetAppState,
  get: GetAppState,
  context: StoreContext,
) => Actions;
